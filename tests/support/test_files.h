#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace mervanta::test {

// A file's bytes; empty when it cannot be read.
inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes as the file's whole content; fails the test when the file
// cannot be opened.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace mervanta::test
