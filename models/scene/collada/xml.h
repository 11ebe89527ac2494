// The pull reader COLLADA documents are walked with: a thin layer over libxml2's text reader that reads one
// file front to back, expands no entities, loads no DTD and never touches the network.
#pragma once

#include <cstdio>
#include <string>

struct _xmlTextReader;
struct _xmlDoc;

namespace COLLADA {

enum eXmlNodeType : int {
  kXmlNone = 0,
  kXmlElement = 1,
  kXmlElementEnd = 2,
  kXmlText = 3,   // character data, CDATA and blank runs between elements
  kXmlOther = 4,  // comments, processing instructions, entity references and the like
};

class cXmlReader {
 public:
  cXmlReader() = default;
  ~cXmlReader();
  cXmlReader(const cXmlReader&) = delete;
  cXmlReader& operator=(const cXmlReader&) = delete;

  // Takes ownership of file and reads from it; false (the file closed) when the reader cannot be made.
  bool Open(std::FILE* file);
  // Over text in memory, which must outlive the reader.
  bool OpenMemory(const char* text, size_t size);
  // The next node; false at the end of the input, and at the first error in the document.
  bool Read();
  // Whether the last Read stopped at an error in the document rather than at its end.
  bool StoppedAtError() const { return error_; }
  // After a stop at an error: starts again from the beginning of the file, over the whole document as far
  // as the parser can make sense of it, so past a damaged element it reads on. Holds the document in
  // memory. False, the reader left at its end, when the damage lies in entities or the document type, or
  // the document cannot be read again.
  bool Recover();
  // Makes the next Read keep the current node, once.
  void Hold() { held_ = true; }
  eXmlNodeType NodeType() const { return type_; }
  // The element's name ("" for other nodes).
  const char* NodeName() const { return name_; }
  // The text of a text node ("" for other nodes).
  const char* NodeData() const { return data_; }
  // Whether the current element is written as one self-closing tag.
  bool IsEmptyElement() const { return empty_; }
  // The attribute's value; false, value untouched, when the element does not carry it.
  bool GetAttribute(const char* name, std::string* value) const;
  std::string GetAttributeOrEmpty(const char* name) const;
  // The value's leading integer; 0 when absent or not a number.
  int GetAttributeAsInt(const char* name) const;

 private:
  bool Start();

  _xmlTextReader* reader_ = nullptr;
  _xmlDoc* document_ = nullptr;  // the recovered document the reader walks
  std::FILE* file_ = nullptr;
  bool error_ = false;
  int firstError_ = 0;  // libxml2's code of the first error met
  eXmlNodeType type_ = kXmlNone;
  const char* name_ = "";
  const char* data_ = "";
  bool empty_ = false;
  bool held_ = false;
};

}  // namespace COLLADA
