// Catalogue bytes for the benchmarks: little-endian integers and records.
#pragma once

#include <cstdint>
#include <string>

inline std::string le(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; i++)
        s += (char)(v >> (8 * i));
    return s;
}

inline std::string record(unsigned id, const std::string &text)
{
    return le((unsigned)text.size() + 5, 2) + le(id, 2) + text + '\0';
}
