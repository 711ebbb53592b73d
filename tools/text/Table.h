#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace navu::cli {

// A text table for the terminal: a header line and rows, each column as wide
// as its widest cell, columns two blanks apart, no blanks at line ends.
class Table {
public:
    explicit Table(std::vector<std::string> headers);

    // A row with as many cells as there are headers; missing cells stay empty.
    void addRow(std::vector<std::string> cells);
    bool empty() const { return rows.empty(); }
    // Writes the table, each line preceded by `indent`.
    void print(std::ostream& out, const std::string& indent = "") const;
    // Writes the rows alone, aligned as print aligns them: a list of labelled values.
    void printRows(std::ostream& out, const std::string& indent = "") const;

private:
    void print(std::ostream& out, const std::string& indent, bool withHeader) const;

    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

// The number of characters `text` shows on a terminal, counting UTF-8
// sequences as one character each.
std::size_t displayWidth(const std::string& text);

}  // namespace navu::cli
