#pragma once
// The keys of every text the calculator shows, with their English defaults, in
// the order in which a language file is read.

#include <array>
#include <string_view>

struct TextDefault {
    std::string_view key;
    std::string_view english;
};

constexpr int TextCount = 52;

extern const std::array<TextDefault, TextCount> TextDefaults;
