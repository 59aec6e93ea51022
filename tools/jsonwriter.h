#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A small streaming JSON writer that keeps keys in the order they are written (a logged
// measurement reads top-down: instrument, summary, curves) and can put a long array of numbers
// on one line. Indents by two spaces. The caller nests begin/end calls correctly; a plain
// value, one thread at a time.
class JsonWriter
{
public:
    void beginObject();
    void endObject();
    // compact: every element on the line of the opening bracket.
    void beginArray(bool compact = false);
    void endArray();

    // The key of the next value inside an object.
    void key(const QString &name);
    void value(const QString &text);
    void value(const char *text) { value(QString::fromUtf8(text)); }
    void value(qint64 number);
    void value(int number) { value(qint64(number)); }
    void value(quint32 number) { value(qint64(number)); }
    void value(double number);
    void value(bool flag);
    void nullValue();

    // key(name) followed by value(v).
    template <typename T> void field(const QString &name, const T &v)
    {
        key(name);
        value(v);
    }

    // The document so far, with a final newline once the outermost value is closed.
    QByteArray data() const { return m_out; }

    static QByteArray quoted(const QString &text);

private:
    struct Level
    {
        bool array = false;
        bool compact = false;
        int count = 0;
    };
    void beforeValue();
    void open(char bracket, bool array, bool compact);
    void close(char bracket);
    void newline(int depth);

    QByteArray m_out;
    QVector<Level> m_levels;
    bool m_afterKey = false;
};
