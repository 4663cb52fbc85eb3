#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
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
    // The part's bytes; nullopt (see error()) when it is missing, too large, or cannot be
    // read whole with a matching checksum.
    std::optional<QByteArray> read(const QString& name);

  private:
    std::nullopt_t fail(const QString& error);

    ::zip* m_zip = nullptr;
    QString m_error;
};

}  // namespace zelta::exchange
