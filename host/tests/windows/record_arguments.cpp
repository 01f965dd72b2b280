// A stand-in for the setup program: records the arguments it was started with, as Windows' own
// command-line parser splits them, into the file named by CBT_RECORD_ARGUMENTS (UTF-8: their
// count, then each argument, each ended by a NUL), written under another name first and renamed;
// the count lets a reader tell a whole record from a part.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string utf8(wchar_t const* text)
{
    int const length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    return result;
}

}

int wmain()
{
    wchar_t target[MAX_PATH];
    if (!GetEnvironmentVariableW(L"CBT_RECORD_ARGUMENTS", target, MAX_PATH))
        return 2;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string record = std::to_string(count - 1);
    record += '\0';
    for (int i = 1; i < count; ++i) {
        record += utf8(arguments[i]);
        record += '\0';
    }
    LocalFree(arguments);

    std::wstring const partial = std::wstring(target) + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    bool const ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) && written == record.size();
    CloseHandle(file);
    if (!ok || !MoveFileExW(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING))
        return 4;
    return 0;
}
