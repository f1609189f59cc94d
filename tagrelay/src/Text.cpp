/*
 * Checks byte buffers for valid UTF-8 and strips blanks from strings; both functions return a new
 * string and leave their input as it was.
 */
#include "Text.h"

namespace tagrelay_internal {

std::optional<std::string> decodeUtf8(const uint8_t* data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = data[i];
        size_t length;
        uint32_t minimum;
        uint32_t codePoint;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            minimum = 0x80;
            codePoint = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            minimum = 0x800;
            codePoint = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            minimum = 0x10000;
            codePoint = lead & 0x07u;
        } else {
            return std::nullopt;
        }
        // Since i < size here, the subtraction cannot wrap. A lead byte 0xE2 with one byte after
        // it gives 2 < 3 and is refused before data[i + k] could read past the end.
        if (size - i < length)
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const uint8_t next = data[i + k];
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // The bytes C0 80 decode to 0, below the minimum of 0x80, so this overlong form is
        // refused.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::nullopt;
        i += length;
    }
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string trimmed(const std::string& text)
{
    const char* const blanks = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // A non-blank character exists by now, so last >= first: " ab " gives 1 and 2, hence length 2.
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace tagrelay_internal
