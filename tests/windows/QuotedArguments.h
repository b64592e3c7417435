// Command lines for the Windows test helpers that start other programs.
#pragma once

#include <string>

namespace kinloom::testing {

// One argument quoted as the C runtime reads it back.
inline std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// The arguments quoted and joined by blanks, as one command line.
inline std::wstring commandLine(wchar_t** arguments, int count) {
    std::wstring line;
    for (int i = 0; i < count; ++i)
        line += (i > 0 ? L" " : L"") + quoted(arguments[i]);
    return line;
}

} // namespace kinloom::testing
