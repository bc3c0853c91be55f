/*
 * Builds a JSON text in memory. Calls must follow the order of the document: begin an object, give
 * each key and its value, end the object, then take text(). reset() starts over with an empty
 * document.
 */
#pragma once
// The JSON answer being written: a thin layer over RapidJSON's writer with
// key-value helpers, so that an action reads as the list of its answer keys.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace op {

class Json {
public:
    Json() : m_writer(m_buffer) {}

    Json& key(std::string_view k) {
        m_writer.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
        return *this;
    }
    void str(std::string_view v) {
        m_writer.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
    }
    void num(int64_t v) { m_writer.Int64(v); }
    void real(double v) { m_writer.Double(v); }
    void boolean(bool v) { m_writer.Bool(v); }
    void beginObject() { m_writer.StartObject(); }
    void endObject() { m_writer.EndObject(); }
    void beginArray() { m_writer.StartArray(); }
    void endArray() { m_writer.EndArray(); }

    void field(std::string_view k, std::string_view v) { key(k).str(v); }
    // Without this overload a string literal would turn into a bool before a string_view, and be
    // written as true.
    void field(std::string_view k, const char* v) { key(k).str(v); }
    void field(std::string_view k, const std::string& v) { key(k).str(v); }
    void field(std::string_view k, int64_t v) { key(k).num(v); }
    void field(std::string_view k, int v) { key(k).num(v); }
    void field(std::string_view k, bool v) { key(k).boolean(v); }
    void field(std::string_view k, double v) { key(k).real(v); }

    std::string text() const { return std::string(m_buffer.GetString(), m_buffer.GetSize()); }
    // Clearing the buffer alone would leave the writer's nesting in place; resetting it too lets a
    // new top-level object begin.
    void reset() {
        m_buffer.Clear();
        m_writer.Reset(m_buffer);
    }

private:
    // Declared before the writer, which is constructed with a reference to it.
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

}  // namespace op
