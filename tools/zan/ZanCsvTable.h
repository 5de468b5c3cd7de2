// A CSV file as columns: each field's text (UTF-8, quotation marks undone) in one buffer a
// column, each record's line, the records that do not fit the header, and where a quoted field
// that never closes opens. The columns' data types are inferred from their texts, or declared;
// each then becomes a typed column the batch evaluation reads in place.
#pragma once

#include <zan/ZANBatch.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

// The first field of a row that does not read as its column's type.
struct ZanFieldError {
    int column = -1;
    QString message;
};

class ZanCsvTable {
public:
    // Reads csv (RFC 4180: commas, fields in quotation marks with doubled quotation marks
    // inside, CRLF or LF line ends; empty lines skipped). The first record is the header.
    explicit ZanCsvTable(const QByteArray& csv);

    const QStringList& header() const { return m_header; }
    int columnCount() const { return m_header.size(); }
    // The records after the header (those that fit it and those that do not).
    int64_t rowCount() const { return int64_t(m_lines.size()); }
    // The line a record starts on (1-based).
    int64_t lineOf(int64_t row) const { return m_lines[size_t(row)]; }
    // A record with another number of fields than the header: that number, else -1.
    int fieldCountOf(int64_t row) const;
    // Where a quoted field that never closes opens (line, 1-based column), or line 0.
    int64_t openQuoteLine() const { return m_openLine; }
    int64_t openQuoteColumn() const { return m_openColumn; }

    // Field row of column as bytes.
    const char* fieldBytes(int column, int64_t row) const;
    int64_t fieldSize(int column, int64_t row) const;
    QString field(int column, int64_t row) const;

    // The data type the texts of column read as: Integer, Int64, Float, Boolean or DateTime
    // when every field that is not blank reads as one (the first that fits), else String.
    unsigned char inferType(int column) const;

    // column read as type: every field as a value of type reads the text (blank: null, except
    // for a String). A field that does not read is null in the column, and errors[row] (errors
    // sized to the rows) notes it unless it notes an earlier one. The columns keep their rows;
    // the table keeps the texts String columns read.
    ZANColumn typedColumn(int column, unsigned char type, bool ansiNulls, std::vector<ZanFieldError>& errors);

private:
    struct Column {
        QByteArray bytes;
        std::vector<int64_t> offsets{0};
    };
    // The rows of a typed column.
    struct Rows {
        std::vector<int32_t> integers;
        std::vector<int64_t> int64s;
        std::vector<double> floats;
        std::vector<uint8_t> booleans;
        std::vector<uint8_t> validity;
    };
    void read(const QByteArray& csv);

    QStringList m_header;
    std::vector<Column> m_columns;
    std::vector<int64_t> m_lines;
    // Records that do not fit the header: row and field count.
    std::vector<std::pair<int64_t, int>> m_misfits;
    int64_t m_openLine = 0;
    int64_t m_openColumn = 0;
    std::vector<std::unique_ptr<Rows>> m_rows;
};
