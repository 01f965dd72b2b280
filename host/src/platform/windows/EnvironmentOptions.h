#pragma once

#include "ComCallback.h"

#include <windows.h>

#include "WebView2.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace Cbt::Windows {

// A copy WebView2 frees with CoTaskMemFree.
inline LPWSTR co_task_copy(std::wstring const& text)
{
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy)
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return copy;
}

// Reference counting shared by the two small COM objects below.
template<typename Self>
class RefCounted {
public:
    ULONG add_reference() { return ++m_references; }
    ULONG release_reference()
    {
        ULONG const left = --m_references;
        if (left == 0)
            delete static_cast<Self*>(this);
        return left;
    }

private:
    std::atomic<ULONG> m_references { 1 };
};

// The app origin's scheme: registered with an authority ("cbt://localhost"), so the page's origin
// is that text, which the exam server's CORS list admits. Not marked secure, like the Linux host:
// the page may reach exam servers on plain http. Scripts from no other origin may use it.
class SchemeRegistration final : public ICoreWebView2CustomSchemeRegistration, public RefCounted<SchemeRegistration> {
public:
    SchemeRegistration(std::wstring scheme, std::vector<std::wstring> allowed_origins)
        : m_scheme(std::move(scheme))
        , m_allowed_origins(std::move(allowed_origins))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2CustomSchemeRegistration)) {
            *object = static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_reference(); }
    ULONG STDMETHODCALLTYPE Release() override { return release_reference(); }

    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override
    {
        *name = co_task_copy(m_scheme);
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override
    {
        *secure = m_treat_as_secure;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL secure) override
    {
        m_treat_as_secure = secure;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override
    {
        *count = 0;
        *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(m_allowed_origins.size() * sizeof(LPWSTR)));
        if (!*origins)
            return E_OUTOFMEMORY;
        for (auto const& origin : m_allowed_origins)
            (*origins)[(*count)++] = co_task_copy(origin);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override
    {
        m_allowed_origins.assign(origins, origins + count);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* has) override
    {
        *has = m_has_authority;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL has) override
    {
        m_has_authority = has;
        return S_OK;
    }

private:
    std::wstring m_scheme;
    std::vector<std::wstring> m_allowed_origins;
    BOOL m_treat_as_secure { FALSE };
    BOOL m_has_authority { TRUE };
};

// The options the environment is created with: the app scheme's registration, nothing else.
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions, public ICoreWebView2EnvironmentOptions4, public RefCounted<EnvironmentOptions> {
public:
    explicit EnvironmentOptions(ComPtr<ICoreWebView2CustomSchemeRegistration> scheme)
    {
        m_schemes.push_back(std::move(scheme));
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions))
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        else if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4))
            *object = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        add_reference();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_reference(); }
    ULONG STDMETHODCALLTYPE Release() override { return release_reference(); }

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return text(m_arguments, value); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return assign(m_arguments, value); }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return text(m_language, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return assign(m_language, value); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override { return text(m_target_version, value); }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override { return assign(m_target_version, value); }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override
    {
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override
    {
        *count = 0;
        *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(CoTaskMemAlloc(m_schemes.size() * sizeof(void*)));
        if (!*registrations)
            return E_OUTOFMEMORY;
        for (auto const& scheme : m_schemes) {
            scheme->AddRef();
            (*registrations)[(*count)++] = scheme.get();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) override
    {
        m_schemes.clear();
        for (UINT32 i = 0; i < count; ++i)
            m_schemes.push_back(ComPtr<ICoreWebView2CustomSchemeRegistration>::share(registrations[i]));
        return S_OK;
    }

private:
    static HRESULT text(std::wstring const& value, LPWSTR* out)
    {
        *out = co_task_copy(value);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT assign(std::wstring& target, LPCWSTR value)
    {
        target = value ? value : L"";
        return S_OK;
    }

    std::wstring m_arguments;
    std::wstring m_language;
    // The SDK the host was built with: the loader picks a runtime that has its interfaces.
    std::wstring m_target_version { CBT_WEBVIEW2_SDK_VERSION };
    std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> m_schemes;
};

}
