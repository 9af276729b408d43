#pragma once
// A readable GoogleTest case name from a case's text: its number, then the
// text with every character a name may not hold ("_" and alphanumerics only)
// spelled out or replaced, so that "-1.5" and "1,5" stay apart.

#include <cctype>
#include <string>

inline std::string CaseName(std::size_t index, const std::string &text)
{
    std::string name = std::to_string(index);
    if (!text.empty())
        name += '_';
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (c == '-')
            name += "minus";
        else if (c == '+')
            name += "plus";
        else if (c == '.')
            name += "dot";
        else if (c == ',')
            name += "comma";
        else
            name += '_';
    }
    return name;
}

// A case's own `name` as its GoogleTest name, every character a name may not
// hold replaced by "_": for INSTANTIATE_TEST_SUITE_P.
struct NameOfCase {
    template <class Info>
    std::string operator()(const Info &info) const
    {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};
