#include "tools/text/Table.h"

#include <algorithm>

namespace navu::cli {

namespace {

void printLine(std::ostream& out, const std::string& indent, const std::vector<std::string>& cells,
               const std::vector<std::size_t>& widths) {
    std::string line = indent;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const std::string& cell = column < cells.size() ? cells[column] : std::string();
        line += cell;
        if (column + 1 < widths.size()) {
            line.append(widths[column] - displayWidth(cell) + 2, ' ');
        }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
}

}  // namespace

std::size_t displayWidth(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

Table::Table(std::vector<std::string> headers) : headers(std::move(headers)) {}

void Table::addRow(std::vector<std::string> cells) {
    cells.resize(headers.size());
    rows.push_back(std::move(cells));
}

void Table::print(std::ostream& out, const std::string& indent) const {
    print(out, indent, true);
}

void Table::printRows(std::ostream& out, const std::string& indent) const {
    print(out, indent, false);
}

void Table::print(std::ostream& out, const std::string& indent, bool withHeader) const {
    std::vector<std::size_t> widths;
    for (const std::string& header : headers) {
        widths.push_back(withHeader ? displayWidth(header) : 0);
    }
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], displayWidth(row[column]));
        }
    }
    if (withHeader) {
        printLine(out, indent, headers, widths);
    }
    for (const auto& row : rows) {
        printLine(out, indent, row, widths);
    }
}

}  // namespace navu::cli
