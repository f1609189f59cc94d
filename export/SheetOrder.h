#pragma once

#include <QList>
#include <QString>

#include <vector>

// What a cell sorts by: its magnitude when the text reads as one (a number with its unit scaled,
// "1.5 MB" above "900 KB", "48.0 kHz" above "8 000 Hz"; a duration, "1 min 5 s" or "01:02:03";
// a date and time with its zone), else its text in natural order (digit runs by value, any case).
// Empty cells have a key of their own.
struct SheetSortKey {
    enum class Kind { Number, Text, Empty };
    Kind kind = Kind::Empty;
    double number = 0;
    QString folded; // case-folded text, the natural-order comparison runs on it
    QString text;   // the cell itself, the last tie-break

    static SheetSortKey forCell(const QString& text);
};

// The natural order of cells. Stateless, reentrant.
class SheetOrder {
public:
    // The magnitude a text reads as, if any (see SheetSortKey).
    static bool magnitude(const QString& text, double& value);
    // Digit runs by value, then case-folded characters; 0 when equal.
    static int naturalCompare(const QString& a, const QString& b);
    // Numbers before texts, by magnitude then naturally; -1, 0 or 1. Empty cells are not compared
    // here: the sort keeps them last in either direction.
    static int compare(const SheetSortKey& a, const SheetSortKey& b);
    // The row order that sorts the cells, stable (equal cells keep their order) in either
    // direction; empty cells come last in both.
    static std::vector<int> sortedOrder(const QList<QString>& cells, bool descending);
    // The same over ready keys.
    static std::vector<int> sortedOrder(const std::vector<SheetSortKey>& keys, bool descending);
};
