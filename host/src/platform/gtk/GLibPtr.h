#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <utility>
#include <webkit2/webkit2.h>

namespace Cbt::Gtk {

// A move-only owner of one reference of a GLib-style handle, released by Free.
template<typename T, void (*Free)(T*)>
class Owned {
public:
    Owned() = default;
    // Adopts a reference the caller already holds.
    explicit Owned(T* pointer)
        : m_pointer(pointer)
    {
    }
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept
        : m_pointer(std::exchange(other.m_pointer, nullptr))
    {
    }
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }
    Owned(Owned const&) = delete;
    Owned& operator=(Owned const&) = delete;

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    T* release() { return std::exchange(m_pointer, nullptr); }
    void reset()
    {
        if (auto* pointer = std::exchange(m_pointer, nullptr))
            Free(pointer);
    }

private:
    T* m_pointer { nullptr };
};

template<typename T>
void unref_object(T* object)
{
    g_object_unref(object);
}

// Owns a GObject reference. adopt() takes a reference the caller holds; ref() adds one (and sinks
// a floating one, as widgets start out).
template<typename T>
class GObjectPtr : public Owned<T, unref_object<T>> {
public:
    using Owned<T, unref_object<T>>::Owned;
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    static GObjectPtr ref(T* object) { return GObjectPtr(static_cast<T*>(g_object_ref_sink(object))); }
};

inline void free_error(GError* error) { g_error_free(error); }
inline void free_chars(char* text) { g_free(text); }
inline void unref_bytes(GBytes* bytes) { g_bytes_unref(bytes); }
inline void unref_variant(GVariant* variant) { g_variant_unref(variant); }
inline void unref_user_script(WebKitUserScript* script) { webkit_user_script_unref(script); }
inline void unref_script_message_reply(WebKitScriptMessageReply* reply) { webkit_script_message_reply_unref(reply); }

inline void unref_main_loop(GMainLoop* loop) { g_main_loop_unref(loop); }

using GErrorPtr = Owned<GError, free_error>;
using GCharsPtr = Owned<char, free_chars>;
using GBytesPtr = Owned<GBytes, unref_bytes>;
using GVariantPtr = Owned<GVariant, unref_variant>;
using UserScriptPtr = Owned<WebKitUserScript, unref_user_script>;
using ScriptMessageReplyPtr = Owned<WebKitScriptMessageReply, unref_script_message_reply>;
using MainLoopPtr = Owned<GMainLoop, unref_main_loop>;

// One source of the main loop (a timeout, a Unix signal watch), removed when this owner goes. A
// source whose callback ends it (G_SOURCE_REMOVE) is gone already: its callback calls forget().
class SourceId {
public:
    SourceId() = default;
    explicit SourceId(guint id)
        : m_id(id)
    {
    }
    ~SourceId() { reset(); }
    SourceId(SourceId&& other) noexcept
        : m_id(std::exchange(other.m_id, 0))
    {
    }
    SourceId& operator=(SourceId&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    SourceId(SourceId const&) = delete;
    SourceId& operator=(SourceId const&) = delete;

    explicit operator bool() const { return m_id != 0; }
    void forget() { m_id = 0; }
    void reset()
    {
        if (auto const id = std::exchange(m_id, 0))
            g_source_remove(id);
    }

private:
    guint m_id { 0 };
};

// One signal handler, disconnected when this owner goes; the instance must outlive it (hold a
// reference to it for longer when its lifetime is not the holder's to decide).
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong handler_id)
        : m_instance(instance)
        , m_handler_id(handler_id)
    {
    }
    ~SignalConnection() { disconnect(); }
    SignalConnection(SignalConnection&& other) noexcept
        : m_instance(std::exchange(other.m_instance, nullptr))
        , m_handler_id(std::exchange(other.m_handler_id, 0))
    {
    }
    SignalConnection& operator=(SignalConnection&& other) noexcept
    {
        if (this != &other) {
            disconnect();
            m_instance = std::exchange(other.m_instance, nullptr);
            m_handler_id = std::exchange(other.m_handler_id, 0);
        }
        return *this;
    }
    SignalConnection(SignalConnection const&) = delete;
    SignalConnection& operator=(SignalConnection const&) = delete;

    void disconnect()
    {
        if (m_instance && m_handler_id && g_signal_handler_is_connected(m_instance, m_handler_id))
            g_signal_handler_disconnect(m_instance, m_handler_id);
        m_instance = nullptr;
        m_handler_id = 0;
    }

private:
    gpointer m_instance { nullptr };
    gulong m_handler_id { 0 };
};

}
