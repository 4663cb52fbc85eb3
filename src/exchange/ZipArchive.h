#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct zip;  // libzip's archive, kept out of our headers

namespace zelta::exchange {

// Read access to the parts of a zip container such as an .xlsx workbook.
class ZipArchive {
  public:
    explicit ZipArchive(const QString& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QString error() const { return m_error; }  // why the last open or read failed

    bool contains(const QString& name) const;
    QStringList names() const;
    // The part's bytes; nullopt (see error()) when it is missing, larger than `maxSize`
    // unpacked, or cannot be read whole with a matching checksum.
    std::optional<QByteArray> read(const QString& name, qint64 maxSize = kMaxSmallPart);

    // Called as a streamed part is unpacked, with the bytes unpacked so far; false stops it.
    using Progress = std::function<bool(qint64 unpacked)>;
    // The part as a sequential device that unpacks as it is read, for parts too large to hold
    // whole. Reading fails (read() answers -1 and the device's errorString() says why) once
    // more than `maxSize` bytes come out, when the data or its checksum is damaged, or when
    // `progress` answers false. nullptr (see error()) when the part is missing.
    std::unique_ptr<QIODevice> stream(const QString& name, qint64 maxSize, Progress progress = {});
    // The unpacked size the archive claims for the part; 0 when it is missing.
    qint64 claimedSize(const QString& name) const;
    // The bytes the part takes packed in the file (never more than the file); 0 when missing.
    qint64 packedSize(const QString& name) const;

    // Parts other than sheets and strings (workbook, styles, relationships) are small.
    static constexpr qint64 kMaxSmallPart = 64ll * 1024 * 1024;

  private:
    std::nullopt_t fail(const QString& error);

    ::zip* m_zip = nullptr;
    QString m_error;
    qint64 m_fileSize = 0;
};

}  // namespace zelta::exchange
