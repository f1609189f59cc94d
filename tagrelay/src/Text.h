#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tagrelay_internal {

// The bytes as a string when they are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF), else null.
std::optional<std::string> decodeUtf8(const uint8_t* data, size_t size);
inline std::optional<std::string> decodeUtf8(const std::vector<uint8_t>& bytes)
{
    return decodeUtf8(bytes.data(), bytes.size());
}

// Without white space and line breaks at either end.
std::string trimmed(const std::string& text);

} // namespace tagrelay_internal
