// marker_installer.exe: stands in for an update installer. Writes "installed.marker" beside
// itself holding the arguments it was started with, and nothing else.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t **argv)
{
    wchar_t self[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    if (n == 0 || n >= MAX_PATH * 4)
        return 1;
    std::wstring marker(self, n);
    marker = marker.substr(0, marker.find_last_of(L"\\/") + 1) + L"installed.marker";
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        text += (i > 1 ? " " : "") + std::string(arg.begin(), arg.end()); // the arguments are ASCII
    }
    HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const bool ok = WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    return ok ? 0 : 1;
}
