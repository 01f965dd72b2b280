#pragma once

#include <windows.h>

#include <objbase.h>
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

namespace Cbt::Windows {

// A COM object implementing one of WebView2's one-method handler interfaces with a function, so
// each event's handling sits where it is registered. Made with a count of one, which the caller
// hands to WebView2 (it takes its own) and then drops through `Callback::make`.
template<typename Interface, typename... Arguments>
class Callback final : public Interface {
public:
    using Function = std::function<HRESULT(Arguments...)>;

    // The handler with no owner but WebView2: it goes when WebView2 releases it.
    static Interface* make(IID const& iid, Function function) { return new Callback(iid, std::move(function)); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, m_iid)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG const left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override { return m_function(arguments...); }

private:
    Callback(IID const& iid, Function function)
        : m_iid(iid)
        , m_function(std::move(function))
    {
    }

    IID const m_iid;
    Function m_function;
    std::atomic<ULONG> m_references { 1 };
};

// Owns one COM reference.
template<typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(ComPtr const&) = delete;
    ComPtr& operator=(ComPtr const&) = delete;
    ComPtr(ComPtr&& other) noexcept
        : m_pointer(std::exchange(other.m_pointer, nullptr))
    {
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes a reference the caller already holds (an out-parameter's, or a new object's).
    static ComPtr adopt(Interface* pointer)
    {
        ComPtr owned;
        owned.m_pointer = pointer;
        return owned;
    }
    // Adds a reference of its own.
    static ComPtr share(Interface* pointer)
    {
        if (pointer)
            pointer->AddRef();
        return adopt(pointer);
    }

    Interface* get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    // For an out-parameter: drops what is held first.
    Interface** put()
    {
        reset();
        return &m_pointer;
    }
    void reset()
    {
        if (m_pointer)
            std::exchange(m_pointer, nullptr)->Release();
    }

    template<typename Other>
    ComPtr<Other> query(IID const& iid) const
    {
        ComPtr<Other> other;
        if (m_pointer)
            m_pointer->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
        return other;
    }

private:
    Interface* m_pointer { nullptr };
};

// Frees a text WebView2 allocated for the caller.
struct CoTaskText {
    LPWSTR text { nullptr };
    CoTaskText() = default;
    CoTaskText(CoTaskText const&) = delete;
    CoTaskText& operator=(CoTaskText const&) = delete;
    ~CoTaskText() { CoTaskMemFree(text); }
    LPWSTR* put() { return &text; }
};

}
