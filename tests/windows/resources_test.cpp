// Every program the installer ships carries the resources Windows shows it by, read here as
// Windows reads them: the icon Explorer and the Start menu show, the version information of the
// file's properties (the build's one version), and the manifest, whose settings and common
// controls the system puts in force when the program starts.
#include "app/ProgramVersion.h"

#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <windows.h>
// windows.h first: these build on its types.
#include <shellapi.h>

namespace kinloom::testing {
namespace {

const char* const kPrograms[] = {KINLOOM_EXTRACT_PATH, KINLOOM_DB_EXTRACT_PATH,
                                 KINLOOM_SAMPLE_DB_PATH};

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

QString nativePath(const char* path) {
    return QFileInfo(QString::fromUtf8(path)).absoluteFilePath().replace('/', '\\');
}

// The program file's resources, loaded as data (nothing of it runs).
struct Resources {
    explicit Resources(const QString& path)
        : module(::LoadLibraryExW(wide(path).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Resources() {
        if (module) ::FreeLibrary(module);
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    QByteArray bytes(const wchar_t* name, const wchar_t* type) const {
        const HRSRC found = ::FindResourceW(module, name, type);
        if (!found) return {};
        const HGLOBAL loaded = ::LoadResource(module, found);
        return QByteArray(static_cast<const char*>(::LockResource(loaded)),
                          static_cast<qsizetype>(::SizeofResource(module, found)));
    }

    HMODULE module;
};

// The sizes of the images of an icon group, in pixels (0 in the directory means 256).
std::vector<int> iconSizes(const QByteArray& group) {
#pragma pack(push, 2)
    struct Entry {
        BYTE width, height, colours, reserved;
        WORD planes, bitsPerPixel;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    std::vector<int> sizes;
    if (group.size() < 6) return sizes;
    const int count = *reinterpret_cast<const WORD*>(group.constData() + 4);
    for (int i = 0; i < count && 6 + (i + 1) * qsizetype(sizeof(Entry)) <= group.size(); ++i) {
        const auto* entry =
            reinterpret_cast<const Entry*>(group.constData() + 6 + i * sizeof(Entry));
        sizes.push_back(entry->width == 0 ? 256 : entry->width);
    }
    return sizes;
}

// A string of the version information's US English, UTF-16 table.
QString versionString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return {};
    return QString::fromWCharArray(static_cast<const wchar_t*>(value),
                                   static_cast<qsizetype>(length) - 1);
}

TEST(WindowsResources, EachProgramHasTheIconInTheSizesWindowsShows) {
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const QString path = nativePath(program);
        // What Explorer and the Start menu ask for.
        EXPECT_GE(::ExtractIconExW(wide(path).c_str(), -1, nullptr, nullptr, 0), 1u);
        const Resources resources(path);
        ASSERT_NE(resources.module, nullptr) << ::GetLastError();
        // The name Qt also takes the windows' icon from.
        const std::vector<int> sizes = iconSizes(resources.bytes(L"IDI_ICON1", RT_GROUP_ICON));
        for (const int size : {16, 32, 48, 256})
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
    }
}

TEST(WindowsResources, EachProgramCarriesTheBuildsVersionAndProductName) {
    const QStringList version = QStringLiteral(KINLOOM_PROJECT_VERSION).split('.');
    ASSERT_EQ(version.size(), 3);
    // The copyright is the one --version prints.
    const QString copyright = versionText(QStringLiteral("any")).split('\n').value(1);
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const std::wstring path = wide(nativePath(program));
        DWORD ignored = 0;
        std::vector<char> info(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
        ASSERT_FALSE(info.empty()) << "no version information";
        ASSERT_TRUE(
            ::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            ::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        for (const DWORD ms : {fixed->dwFileVersionMS, fixed->dwProductVersionMS}) {
            EXPECT_EQ(HIWORD(ms), version[0].toUInt());
            EXPECT_EQ(LOWORD(ms), version[1].toUInt());
        }
        for (const DWORD ls : {fixed->dwFileVersionLS, fixed->dwProductVersionLS})
            EXPECT_EQ(HIWORD(ls), version[2].toUInt());

        EXPECT_EQ(versionString(info, L"ProductName"), "Kinloom DB Extract");
        EXPECT_EQ(versionString(info, L"ProductVersion"), KINLOOM_PROJECT_VERSION);
        EXPECT_EQ(versionString(info, L"FileVersion"), KINLOOM_PROJECT_VERSION);
        EXPECT_EQ(versionString(info, L"OriginalFilename"), QFileInfo(program).fileName());
        EXPECT_EQ(versionString(info, L"LegalCopyright"), copyright);
        EXPECT_FALSE(versionString(info, L"FileDescription").isEmpty());
    }
}

TEST(WindowsResources, TheSystemTakesEachProgramsManifestWithItsSettingsAndCommonControls) {
    const struct {
        const wchar_t* space;
        const wchar_t* name;
        const char* value;
    } settings[] = {
        {L"http://schemas.microsoft.com/SMI/2019/WindowsSettings", L"activeCodePage", "UTF-8"},
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware", "true"},
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness", "PerMonitorV2"},
    };
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const std::wstring path = wide(nativePath(program));
        // The activation context the system makes from the manifest when the program starts.
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path.c_str();
        request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        const HANDLE context = ::CreateActCtxW(&request);
        ASSERT_NE(context, INVALID_HANDLE_VALUE) << "no manifest taken: " << ::GetLastError();
        const std::unique_ptr<void, decltype(&::ReleaseActCtx)> owned(context, &::ReleaseActCtx);

        for (const auto& setting : settings) {
            wchar_t value[64] = {};
            SIZE_T written = 0;
            EXPECT_TRUE(::QueryActCtxSettingsW(0, context, setting.space, setting.name, value,
                                               std::size(value), &written))
                << QString::fromWCharArray(setting.name).toStdString() << ": " << ::GetLastError();
            EXPECT_EQ(QString::fromWCharArray(value), setting.value)
                << QString::fromWCharArray(setting.name).toStdString();
        }

        // Within it, the common controls come from their side-by-side assembly of version 6,
        // the one the native style draws with (outside it, from the system folder: version 5).
        ULONG_PTR cookie = 0;
        ASSERT_TRUE(::ActivateActCtx(context, &cookie));
        const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
        wchar_t loaded[MAX_PATH] = {};
        ::GetModuleFileNameW(controls, loaded, MAX_PATH);
        EXPECT_TRUE(QString::fromWCharArray(loaded).contains(
            QStringLiteral("_microsoft.windows.common-controls_6595b64144ccf1df_6."),
            Qt::CaseInsensitive))
            << QString::fromWCharArray(loaded).toStdString();
        ::FreeLibrary(controls);
        ::DeactivateActCtx(0, cookie);
    }
}

} // namespace
} // namespace kinloom::testing
