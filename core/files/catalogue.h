// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/files/productrecord.h"
#include "core/files/writejournal.h"
#include "core/result.h"

#include <QString>
#include <memory>

class QFile;

namespace core {

inline constexpr char16_t kCatalogueFileName[] = u"tovel.dt";

// The catalogue file "tovel.dt": records back to back, record n at offset (n - 1) * 140. All reading and writing goes
// through the one record buffer. The file is opened and closed within one user action and never held open between.
// Every failure leaves the file byte for byte as it was and comes back as a message for the user.
class Catalogue {
public:
    static constexpr qint32 kMaxRecords = 32767; // the count is a signed 16-bit number

    explicit Catalogue(QString workDir);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // One of the four text fields: Category, Maker, ProductName or CheapestStore.
    using TextField = ProductRecord::Field;

    // Opens for reading and writing, creating a missing file empty, and counts the records. A file that may only be
    // read is opened for reading: the list page still shows it and a write then reports the refusal. A file longer
    // than 32767 records is refused.
    Status openCatalogue();
    // Replaces all fields of the buffer. A record beyond the end reads as all zeros; the file is not extended.
    Status readRecord(qint32 recordNo);
    // Stores the buffer as record n, 1 <= n <= recordCount + 1; the write is checked for its full length. replaced,
    // when given, learns what the write replaced (the bytes there and the file's length), so that it can be taken back.
    Status writeRecord(qint32 recordNo, FileUndo* replaced = nullptr);
    // Stores the buffer as a new last record and gives its number. A failed append cuts the file back.
    Result<qint32> appendRecord(FileUndo* replaced = nullptr);
    void closeCatalogue();
    bool isOpen() const;

    // What would put the file back after writeRecord(recordNo), recordNo = recordCount + 1 for appendRecord: the
    // record's bytes as they are (for a new record, those after the last whole record, which it overwrites) and the
    // file's length. Read from the open file.
    [[nodiscard]] Result<FileUndo> undoOfWrite(qint32 recordNo);

    // Taking a write back: the file gets back the bytes and the length that the write replaced. Refused when the file
    // is no longer what the write left (written at the record's place, the length it made). What would put the file
    // back after putBack, for a write journal, read from the open file.
    [[nodiscard]] Result<FileUndo> undoOfPutBack(const FileUndo& replaced, const QByteArray& written);
    // Puts the replaced bytes back and the file to its old length, synced; a failure leaves the file as it was.
    [[nodiscard]] Status putBack(const FileUndo& replaced);

    // The bytes of all whole records in one read, for a search: the file is opened for reading only and closed again,
    // so a search neither creates nor changes it. A missing file holds no records. Buffer and count stay as they are.
    [[nodiscard]] Result<QByteArray> readAllRecords() const;

    // Assigns a text field left-justified: cut to, or filled with spaces up to, the field's width in characters.
    void setFixedText(TextField field, const QString& text);

    ProductRecord& recordBuffer() { return m_buffer; }
    const ProductRecord& recordBuffer() const { return m_buffer; }
    qint16 recordCount() const { return m_count; }

    QString filePath() const;

private:
    Status storeAt(qint64 offset, FileUndo* replaced);
    // The file's bytes that a record written at offset covers.
    Result<QByteArray> coveredBy(qint64 offset);

    QString m_workDir;
    std::unique_ptr<QFile> m_file;
    bool m_writable = false;
    qint64 m_length = 0; // of the open file
    // The records after the one last read, fetched with it: a page then costs one read of the file.
    QByteArray m_readAhead;
    qint64 m_readAheadAt = -1;
    ProductRecord m_buffer;
    qint16 m_count = 0;
};

// The catalogue open for one user action: opened here and closed when the scope ends, on every path out of it.
class CatalogueSession {
public:
    explicit CatalogueSession(Catalogue& catalogue) : m_catalogue(catalogue), m_opened(catalogue.openCatalogue()) {}
    ~CatalogueSession() { m_catalogue.closeCatalogue(); }
    CatalogueSession(const CatalogueSession&) = delete;
    CatalogueSession& operator=(const CatalogueSession&) = delete;

    const Status& opened() const { return m_opened; }

private:
    Catalogue& m_catalogue;
    Status m_opened;
};

} // namespace core
