#pragma once
// The engine's message table: sorted by id, each text Windows-1252 bytes
// ending in CR LF as callers receive it.
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel {

struct MessageText {
    uint16_t Id;
    std::string_view Text;
};

std::span<const MessageText> MessageTable();

// The text of one id; empty when the table has none.
std::string_view FindMessage(uint32_t id);

}  // namespace quorvel
