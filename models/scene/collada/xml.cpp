// The COLLADA pull reader over libxml2's xmlTextReader.
#include "models/scene/collada/xml.h"

#include <libxml/xmlreader.h>

#include "models/scene/collada/records.h"

namespace COLLADA {

namespace {

// Network access refused, no DTD loaded, entities left as references, nothing printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA |
                              XML_PARSE_COMPACT | XML_PARSE_HUGE;

int ReadFromFile(void* context, char* buffer, int length) {
  if (length <= 0) return 0;
  const size_t got = std::fread(buffer, 1, size_t(length), static_cast<std::FILE*>(context));
  if (got == 0 && std::ferror(static_cast<std::FILE*>(context))) return -1;
  return int(got);
}

int CloseNothing(void*) { return 0; }

void IgnoreError(void*, xmlErrorPtr) {}

void IgnoreMessage(void*, const char*, ...) {}

// Errors that the library raises without a parser at hand (encoding conversion among them) go to its
// process-wide handler, which would print them: it is quiet while the reader works.
class cQuietErrors {
 public:
  cQuietErrors() : handler_(xmlGenericError), context_(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  }
  ~cQuietErrors() { xmlSetGenericErrorFunc(context_, handler_); }
  cQuietErrors(const cQuietErrors&) = delete;
  cQuietErrors& operator=(const cQuietErrors&) = delete;

 private:
  xmlGenericErrorFunc handler_;
  void* context_;
};

}  // namespace

cXmlReader::~cXmlReader() {
  if (reader_) xmlFreeTextReader(reader_);
  if (file_) std::fclose(file_);
}

bool cXmlReader::Start() {
  if (!reader_) return false;
  xmlTextReaderSetStructuredErrorHandler(reader_, IgnoreError, nullptr);
  return true;
}

bool cXmlReader::Open(std::FILE* file) {
  if (!file) return false;
  cQuietErrors quiet;
  file_ = file;
  reader_ = xmlReaderForIO(ReadFromFile, CloseNothing, file, nullptr, nullptr, kParseOptions);
  return Start();
}

bool cXmlReader::OpenMemory(const char* text, size_t size) {
  if (!text || size > size_t(INT32_MAX)) return false;
  cQuietErrors quiet;
  reader_ = xmlReaderForMemory(text, int(size), nullptr, nullptr, kParseOptions);
  return Start();
}

bool cXmlReader::Read() {
  if (held_) {
    held_ = false;
    return type_ != kXmlNone;
  }
  type_ = kXmlNone;
  name_ = data_ = "";
  empty_ = false;
  if (!reader_) return false;
  cQuietErrors quiet;
  if (xmlTextReaderRead(reader_) != 1) return false;
  switch (xmlTextReaderNodeType(reader_)) {
    case XML_READER_TYPE_ELEMENT: {
      type_ = kXmlElement;
      const xmlChar* name = xmlTextReaderConstName(reader_);
      name_ = name ? reinterpret_cast<const char*>(name) : "";
      empty_ = xmlTextReaderIsEmptyElement(reader_) == 1;
      break;
    }
    case XML_READER_TYPE_END_ELEMENT: {
      type_ = kXmlElementEnd;
      const xmlChar* name = xmlTextReaderConstName(reader_);
      name_ = name ? reinterpret_cast<const char*>(name) : "";
      break;
    }
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_CDATA:
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
      type_ = kXmlText;
      const xmlChar* value = xmlTextReaderConstValue(reader_);
      data_ = value ? reinterpret_cast<const char*>(value) : "";
      break;
    }
    default:
      type_ = kXmlOther;
      break;
  }
  return true;
}

bool cXmlReader::GetAttribute(const char* name, std::string* value) const {
  if (!reader_ || type_ != kXmlElement || !name) return false;
  xmlChar* text = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name));
  if (!text) return false;
  try {
    value->assign(reinterpret_cast<const char*>(text));
  } catch (...) {
    xmlFree(text);
    throw;
  }
  xmlFree(text);
  return true;
}

std::string cXmlReader::GetAttributeOrEmpty(const char* name) const {
  std::string value;
  GetAttribute(name, &value);
  return value;
}

int cXmlReader::GetAttributeAsInt(const char* name) const {
  std::string value;
  if (!GetAttribute(name, &value)) return 0;
  const char* text = value.c_str();
  return ScanInt(&text);
}

}  // namespace COLLADA
