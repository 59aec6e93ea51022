/*
 * Builds a JSON document into one byte buffer as begin, key, value and end calls arrive. Each open
 * container pushes a Level that records whether it is compact and how many items it holds.
 * beforeValue() uses the top level to place the separating comma and the indentation, and a
 * pending key suppresses both so that its value stays on the key's line. close() pops the level
 * and puts the closing bracket on its own indented line unless the container was empty or compact.
 */
#include "jsonwriter.h"

#include <cmath>

QByteArray JsonWriter::quoted(const QString &text)
{
    QByteArray out = "\"";
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
                out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
            else
                out += QString(ch).toUtf8();
        }
    }
    out += '"';
    return out;
}

void JsonWriter::newline(int depth)
{
    m_out += '\n';
    m_out += QByteArray(depth * 2, ' ');
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.isEmpty())
        return;
    Level &level = m_levels.last();
    // count is tested and then bumped, so the first element sees 0 and gets no comma, and every
    // later one gets a comma before it.
    if (level.count++ > 0)
        m_out += level.compact ? ", " : ",";
    if (!level.compact)
        newline(int(m_levels.size()));
}

void JsonWriter::open(char bracket, bool array, bool compact)
{
    beforeValue();
    m_out += bracket;
    // An array inside a compact array stays on its line too.
    const bool inCompact = !m_levels.isEmpty() && m_levels.last().compact;
    m_levels.append(Level{array, compact || inCompact, 0});
}

void JsonWriter::close(char bracket)
{
    const Level level = m_levels.takeLast();
    // An empty container closes on its own line as "{}" or "[]", and a compact one keeps its
    // bracket on the elements' line.
    if (level.count > 0 && !level.compact)
        newline(int(m_levels.size()));
    m_out += bracket;
    if (m_levels.isEmpty())
        m_out += '\n';
}

void JsonWriter::beginObject()
{
    open('{', false, false);
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray(bool compact)
{
    open('[', true, compact);
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(const QString &name)
{
    beforeValue();
    m_out += quoted(name);
    m_out += ": ";
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    beforeValue();
    m_out += quoted(text);
}

void JsonWriter::value(qint64 number)
{
    beforeValue();
    m_out += QByteArray::number(number);
}

void JsonWriter::value(double number)
{
    beforeValue();
    // JSON has no infinities or NaN.
    if (!std::isfinite(number))
        m_out += "null";
    else
        m_out += QByteArray::number(number, 'g', 15);
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    m_out += flag ? "true" : "false";
}

void JsonWriter::nullValue()
{
    beforeValue();
    m_out += "null";
}
