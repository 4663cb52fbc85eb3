#include "exchange/ZipArchive.h"

#include <zip.h>

#include <QFile>

namespace zelta::exchange {

namespace {

// A part larger than this is nothing we were asked to import (or a zip bomb).
constexpr zip_uint64_t kMaxPartSize = 512ull * 1024 * 1024;

}  // namespace

ZipArchive::ZipArchive(const QString& path) {
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        m_error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
    }
}

ZipArchive::~ZipArchive() {
    if (m_zip) zip_discard(m_zip);
}

bool ZipArchive::contains(const QString& name) const {
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

QStringList ZipArchive::names() const {
    QStringList list;
    if (!m_zip) return list;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(m_zip, i, 0)) list.append(QString::fromUtf8(name));
    }
    return list;
}

std::nullopt_t ZipArchive::fail(const QString& error) {
    m_error = error;
    return std::nullopt;
}

std::optional<QByteArray> ZipArchive::read(const QString& name) {
    if (!m_zip) return fail(QStringLiteral("the archive is not open"));
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
    if (index < 0) return fail(name + QStringLiteral(" is missing"));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        return fail(name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip)));
    }
    if (st.size > kMaxPartSize) return fail(name + QStringLiteral(" is too large"));
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) return fail(name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip)));
    QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    zip_uint64_t done = 0;
    while (done < st.size) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, st.size - done);
        if (n <= 0) break;
        done += static_cast<zip_uint64_t>(n);
    }
    // Reading on to the end makes libzip compare the checksum; a damaged part fails here.
    char extra;
    const bool atEnd = done == st.size && zip_fread(file, &extra, 1) == 0;
    const QString fileError = QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    if (!atEnd) return fail(name + QStringLiteral(": ") + fileError);
    return bytes;
}

}  // namespace zelta::exchange
