#include "exchange/XlsReader.h"

#include <freexl.h>

#include <QFile>

#include "exchange/NumberText.h"

namespace zelta::exchange {

namespace {

QString freexlError(int code) {
    return QStringLiteral("FreeXL error %1").arg(code);
}

class FreeXlHandle {
  public:
    ~FreeXlHandle() {
        if (handle) freexl_close(handle);
    }
    const void* handle = nullptr;
};

}  // namespace

SheetReadResult XlsReader::read(const QString& path) {
    FreeXlHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK || !xls.handle) {
        return SheetReadResult::failure(
            QStringLiteral("not a readable .xls workbook (%1)").arg(freexlError(opened)));
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        return SheetReadResult::failure(QStringLiteral("the workbook is password-protected"));
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        return SheetReadResult::failure(QStringLiteral("the workbook has no worksheet"));
    }
    int rc = freexl_select_active_worksheet(xls.handle, 0);
    if (rc != FREEXL_OK) return SheetReadResult::failure(freexlError(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns);
    if (rc != FREEXL_OK) return SheetReadResult::failure(freexlError(rc));

    SheetGrid grid;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(xls.handle, r, c, &cell);
            if (rc != FREEXL_OK) return SheetReadResult::failure(freexlError(rc));
            QString text;
            switch (cell.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = NumberText::general(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(cell.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS": dates are shown without the time.
                    text = QString::fromUtf8(cell.value.text_value).left(10);
                    break;
                default:
                    break;
            }
            grid.setCell(static_cast<int>(r) + 1, c + 1, text);
        }
    }
    return SheetReadResult::success(std::move(grid));
}

}  // namespace zelta::exchange
