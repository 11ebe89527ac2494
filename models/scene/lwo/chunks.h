// The IFF chunk and sub-chunk loops the LightWave readers share.
#pragma once

#include <cstdint>

#include "models/scene/byte_reader.h"

namespace LWO {

enum class eHeaderEnd {
  kBeforeEnd,  // a header is read while its end lies before the end of the parent's data
  kAtOrBefore  // ... while its end lies at or before it
};
enum class eOverlong {
  kEndsLoop,  // a (sub-)chunk longer than what remains ends the loop
  kCut        // it is read as far as the parent goes
};

// Calls handle(id, data) for each chunk (8-byte headers) or sub-chunk (6-byte headers) of parent. Each handler
// gets a cursor of exactly the chunk's data; the next header is read after the data and its pad byte,
// whatever the handler read.
template <typename Handle>
void ForEachChunk(cByteReader& parent, bool subChunks, eHeaderEnd headerEnd, eOverlong overlong, Handle handle) {
  const size_t headerSize = subChunks ? 6 : 8;
  for (;;) {
    const size_t end = parent.Position() + headerSize;
    if (headerEnd == eHeaderEnd::kBeforeEnd ? end >= parent.Size() : end > parent.Size()) return;
    uint32_t id = 0, length = 0;
    parent.ReadBigEndian(&id);
    if (subChunks) {
      uint16_t shortLength = 0;
      parent.ReadBigEndian(&shortLength);
      length = shortLength;
    } else {
      parent.ReadBigEndian(&length);
    }
    if (length > parent.Remaining() && overlong == eOverlong::kEndsLoop) return;
    cByteReader data = parent.Sub(length);
    handle(id, data);
    if (length & 1) parent.Skip(1);
  }
}

}  // namespace LWO
