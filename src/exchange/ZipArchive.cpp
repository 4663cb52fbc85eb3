/*
 * Reads parts of a zip file through libzip, either whole into memory or as a device that unpacks
 * while it is read. The archive is opened once in the constructor; each later call checks m_zip
 * first and records failures in m_error through fail(). read() sizes its buffer from the
 * directory's claim and then demands exactly that many bytes. stream() hands the opened part to
 * ZipPartDevice, which counts the bytes that really come out.
 */
#include "exchange/ZipArchive.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>

namespace zelta::exchange {

namespace {

// One part of the archive, unpacked as it is read. The size in the archive's directory may
// lie, so the bytes that come out are counted against the limit, not the claim.
class ZipPartDevice : public QIODevice {
  public:
    // Takes over `file` and closes it on destruction; opening itself here lets a caller read from
    // the device at once.
    ZipPartDevice(zip_file_t* file, qint64 maxSize, ZipArchive::Progress progress)
        : m_file(file), m_maxSize(maxSize), m_progress(std::move(progress)) {
        open(QIODevice::ReadOnly);
    }
    ~ZipPartDevice() override {
        if (m_file) zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    // True only once libzip has reported the end and QIODevice's own buffer has been drained.
    bool atEnd() const override { return m_ended && QIODevice::atEnd(); }

  protected:
    // A failure is sticky: after fail() every call answers -1. The limit is checked on the running
    // count after the copy. With a limit of 100, reads of 64 and 64 reach 128, and the second read
    // fails rather than returning its bytes.
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_failed) return -1;
        if (m_ended || maxSize <= 0) return 0;
        const zip_int64_t n = zip_fread(m_file, data, static_cast<zip_uint64_t>(maxSize));
        if (n < 0) return fail(QString::fromUtf8(zip_file_strerror(m_file)));
        if (n == 0) {
            m_ended = true;
            return 0;
        }
        m_unpacked += n;
        if (m_unpacked > m_maxSize) return fail(QStringLiteral("part larger than the limit"));
        if (m_progress && !m_progress(m_unpacked)) return fail(QStringLiteral("stopped"));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    qint64 fail(const QString& why) {
        m_failed = true;
        setErrorString(why);
        return -1;
    }

    zip_file_t* m_file;
    const qint64 m_maxSize;
    ZipArchive::Progress m_progress;
    qint64 m_unpacked = 0;
    bool m_ended = false;
    bool m_failed = false;
};

}  // namespace

// Taken for packedSize() to clamp against; QFileInfo gives 0 for a missing file.
ZipArchive::ZipArchive(const QString& path) : m_fileSize(QFileInfo(path).size()) {
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_error_t e;
        // zip_open gives only a code; wrapping it in a zip_error_t yields its text.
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

// Returns nullopt so read() can record the message and return in one statement.
std::nullopt_t ZipArchive::fail(const QString& error) {
    m_error = error;
    return std::nullopt;
}

std::unique_ptr<QIODevice> ZipArchive::stream(const QString& name, qint64 maxSize,
                                              Progress progress) {
    if (!m_zip) {
        fail(QStringLiteral("the archive is not open"));
        return nullptr;
    }
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
    if (index < 0) {
        fail(name + QStringLiteral(" is missing"));
        return nullptr;
    }
    // The handle belongs to m_zip, so the returned device must be destroyed before this archive.
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) {
        fail(name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip)));
        return nullptr;
    }
    return std::make_unique<ZipPartDevice>(file, maxSize, std::move(progress));
}

qint64 ZipArchive::claimedSize(const QString& name) const {
    if (!m_zip) return 0;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, name.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    // The unsigned size is clamped to INT64_MAX so the cast cannot turn negative.
    return static_cast<qint64>(std::min<zip_uint64_t>(st.size, INT64_MAX));
}

qint64 ZipArchive::packedSize(const QString& name) const {
    if (!m_zip) return 0;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, name.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE))
        return 0;
    // A packed size beyond the whole file cannot be true, so it is capped at the file size.
    return static_cast<qint64>(
        std::min<zip_uint64_t>(st.comp_size, static_cast<zip_uint64_t>(m_fileSize)));
}

std::optional<QByteArray> ZipArchive::read(const QString& name, qint64 maxSize) {
    if (!m_zip) return fail(QStringLiteral("the archive is not open"));
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
    if (index < 0) return fail(name + QStringLiteral(" is missing"));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        return fail(name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip)));
    }
    if (st.size > static_cast<zip_uint64_t>(maxSize))
        return fail(name + QStringLiteral(" is too large"));
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file) return fail(name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_zip)));
    // The claim was checked against maxSize above, so a false directory cannot make this buffer
    // exceed the limit.
    QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    zip_uint64_t done = 0;
    while (done < st.size) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, st.size - done);
        if (n <= 0) break;
        done += static_cast<zip_uint64_t>(n);
    }
    // Reading on to the end makes libzip compare the checksum; a damaged part fails here.
    char extra;
    // Only zero from this extra read counts as the end; a part holding more than it claims returns
    // 1 here and is refused.
    const bool atEnd = done == st.size && zip_fread(file, &extra, 1) == 0;
    // Taken before zip_fclose frees the handle the text belongs to.
    const QString fileError = QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    if (!atEnd) return fail(name + QStringLiteral(": ") + fileError);
    return bytes;
}

}  // namespace zelta::exchange
