// The COLLADA pull reader over libxml2's xmlTextReader.
#include "models/scene/collada/xml.h"

#include <libxml/parser.h>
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

// Whether a document that stopped at this error is read again past it: not when the error lies in entity
// declarations and references (a document type declaration among them) or in the library itself. Entity
// references that name nothing declared are read on past, as they expand to nothing.
bool ReadsOnPast(int error) {
  switch (error) {
    case XML_ERR_INTERNAL_ERROR:
    case XML_ERR_NO_MEMORY:
    case XML_ERR_PEREF_AT_EOF:
    case XML_ERR_PEREF_IN_PROLOG:
    case XML_ERR_PEREF_IN_EPILOG:
    case XML_ERR_PEREF_IN_INT_SUBSET:
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_PEREF_NO_NAME:
    case XML_ERR_PEREF_SEMICOL_MISSING:
    case XML_ERR_ENTITY_IS_EXTERNAL:
    case XML_ERR_ENTITY_IS_PARAMETER:
    case XML_ERR_ENTITY_NOT_STARTED:
    case XML_ERR_ENTITY_NOT_FINISHED:
    case XML_ERR_EXT_SUBSET_NOT_FINISHED:
    case XML_ERR_DOCTYPE_NOT_FINISHED:
    case XML_ERR_ENTITY_CHAR_ERROR:
    case XML_ERR_ENTITY_PE_INTERNAL:
    case XML_ERR_ENTITY_LOOP:
    case XML_ERR_ENTITY_BOUNDARY:
    case XML_ERR_ENTITY_PROCESSING:
      return false;
    default:
      return true;
  }
}

// Keeps the code of the document's first error in the int the context points at.
void KeepFirstError(void* context, xmlErrorPtr error) {
  int* first = static_cast<int*>(context);
  if (*first == 0 && error) *first = error->code;
}

void IgnoreMessage(void*, const char*, ...) {}

// Errors that the library raises without a parser at hand (encoding conversion among them) go to its
// process-wide handler, which would print them: it is quiet while the reader works.
class cQuietErrors {
 public:
  cQuietErrors()
      : handler_(xmlGenericError),
        context_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
    xmlSetStructuredErrorFunc(nullptr, IgnoreError);
  }
  ~cQuietErrors() {
    xmlSetGenericErrorFunc(context_, handler_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
  }
  cQuietErrors(const cQuietErrors&) = delete;
  cQuietErrors& operator=(const cQuietErrors&) = delete;

 private:
  xmlGenericErrorFunc handler_;
  void* context_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

}  // namespace

cXmlReader::~cXmlReader() {
  if (reader_) xmlFreeTextReader(reader_);
  if (document_) xmlFreeDoc(document_);
  if (file_) std::fclose(file_);
}

bool cXmlReader::Start() {
  if (!reader_) return false;
  xmlTextReaderSetStructuredErrorHandler(reader_, KeepFirstError, &firstError_);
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
  const int read = xmlTextReaderRead(reader_);
  if (read != 1) {
    error_ = read < 0;
    return false;
  }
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

bool cXmlReader::Recover() {
  if (!ReadsOnPast(firstError_)) return false;
  if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  cQuietErrors quiet;
  if (reader_) xmlFreeTextReader(reader_);
  reader_ = nullptr;
  if (document_) xmlFreeDoc(document_);
  // The same refusals as the streaming reader: no entity expansion, no DTD, no network.
  document_ = xmlReadIO(ReadFromFile, CloseNothing, file_, nullptr, nullptr, kParseOptions | XML_PARSE_RECOVER);
  if (!document_) return false;
  reader_ = xmlReaderWalker(document_);
  type_ = kXmlNone;
  name_ = data_ = "";
  empty_ = held_ = error_ = false;
  // A walker over a parsed document has no parser left to report errors.
  return reader_ != nullptr;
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
