// The rule a truncation sweep checks. A fixture is printed at every
// captured length; each cut either prints just what the whole fixture
// prints (the bytes cut off were not needed), or shows a truncation marker,
// and the lines before the marker's line are what the whole fixture prints
// there: no field of the bytes past the cut, nothing made up in their
// place. The whole fixture shows no marker.
//
//     expect_sweep(ETHER, frame, o);                // markers start "[|"
//     sweep_rule r;
//     r.markers = {"[|", " (invalid)"};             // a printer's other forms
//     expect_sweep(ETHER, frame, o, r);
//
// Hex dumps (those of -x and a printer's own) are left out of the
// comparison: a cut dump shows what is there.
#ifndef TESTS_PRINTER_SUPPORT_SWEEP_H
#define TESTS_PRINTER_SUPPORT_SWEEP_H

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printer_support/packet.h"

struct sweep_rule {
    // Texts that show a cut.
    std::vector<std::string> markers = {"[|"};
    // Cuts shorter than this are not checked (the lower layers' own cuts,
    // which their tests sweep).
    size_t from = 0;
    // Cuts not checked, each with its reason at the test.
    std::vector<size_t> skip;
    // Whether the lines before the marker's line must be what the whole
    // fixture prints there.
    bool prefix = true;
    // Texts left out of both before comparing: verdicts that a cut cannot
    // give (a checksum it cannot verify).
    std::vector<std::string> unsure = {"[udp sum ok] "};
    // Whether the whole fixture must print without a marker (off for a
    // fixture that is itself cut short).
    bool whole_unmarked = true;
};

// Where the first marker of `text` starts, or npos.
inline size_t first_sweep_marker(const std::string &text, const sweep_rule &r)
{
    size_t at = std::string::npos;
    for (const std::string &m : r.markers) {
        size_t i = text.find(m);
        if (i < at)
            at = i;
    }
    return at;
}

// `text` without its dump lines, those of the output's hex dump and those
// of a printer's own ("\t  0x0010:  ..."): a cut dump shows what is there.
inline std::string sweep_text_without_dumps(const std::string &text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        size_t i = at;
        while (i < end && (text[i] == ' ' || text[i] == '\t'))
            i++;
        bool dump = i > at && text.compare(i, 2, "0x") == 0 && i + 6 < end && text[i + 6] == ':';
        if (!dump)
            out += text.substr(at, end - at);
        at = end;
    }
    return out;
}

// `text` less the texts of `r.unsure`.
inline std::string sweep_sure(std::string text, const sweep_rule &r)
{
    for (const std::string &u : r.unsure)
        for (size_t i = text.find(u); i != std::string::npos; i = text.find(u, i))
            text.erase(i, u.size());
    return text;
}

// Whether what a cut printed before its marker (`before`) is what the
// whole prints there: either all of it (less the blanks leading to the
// marker), or the lines before the marker's line, dumps aside. On its own
// line a printer may leave out before the marker what it could not read
// (the ports of a cut UDP header, the elements of a cut management frame).
inline bool sweep_prefix_of(const std::string &before, const std::string &whole, const sweep_rule &r)
{
    std::string w = sweep_sure(whole, r);
    std::string b = sweep_sure(before, r);
    while (!b.empty() && (b.back() == ' ' || b.back() == '\t' || b.back() == '\n'))
        b.pop_back();
    if (w.compare(0, b.size(), b) == 0)
        return true;
    size_t line = b.rfind('\n');
    std::string lines = sweep_text_without_dumps(line == std::string::npos ? "" : b.substr(0, line + 1));
    w = sweep_text_without_dumps(w);
    return w.compare(0, lines.size(), lines) == 0;
}

// Checks the rule on the lines of a sweep (lines[n]: printed with n bytes
// captured; the last one the whole fixture). Returns the number of cuts
// that break it, so that a test can also want a sweep to fail.
inline int check_sweep(const std::vector<std::string> &lines, const sweep_rule &r, const std::string &label)
{
    int broken = 0;
    auto fail = [&](size_t n, const char *why, const std::string &text, const std::string &whole) {
        if (broken++ >= 3) // the first few tell; the count tells the rest
            return;
        size_t d = 0;
        while (d < text.size() && d < whole.size() && text[d] == whole[d])
            d++;
        size_t line = text.rfind('\n', d == 0 ? 0 : d - 1);
        line = line == std::string::npos ? 0 : line + 1;
        ADD_FAILURE() << label << " cut at " << n << ": " << why << "\n  cut:   " << text << "  whole: " << whole
                      << "  (they part at \"" << text.substr(line, d - line) << "\" + \"" << text.substr(d, 40)
                      << "\" / \"" << whole.substr(d, 40) << "\")";
    };
    std::string whole = text_without_dump(lines.back());
    if (r.whole_unmarked && first_sweep_marker(lines.back(), r) != std::string::npos)
        fail(lines.size() - 1, "the whole fixture shows a marker", whole, whole);
    for (size_t n = r.from; n + 1 < lines.size(); n++) {
        if (std::find(r.skip.begin(), r.skip.end(), n) != r.skip.end())
            continue;
        std::string text = text_without_dump(lines[n]);
        if (sweep_text_without_dumps(sweep_sure(text, r)) == sweep_text_without_dumps(sweep_sure(whole, r)))
            continue;
        // A marker may follow a dump on its line: look in the whole text.
        size_t at = first_sweep_marker(lines[n], r);
        if (at == std::string::npos)
            fail(n, "no marker, and not what the whole prints", text, whole);
        else if (r.prefix && !sweep_prefix_of(text_without_dump(lines[n].substr(0, at)), whole, r))
            fail(n, "before the marker's line, not what the whole prints", text, whole);
    }
    if (broken > 3)
        ADD_FAILURE() << label << ": " << broken << " cuts break the rule";
    return broken;
}

// Sweeps the fixture and checks the rule.
inline void expect_sweep(int link_type, const std::vector<uint8_t> &frame, const packet_options &o,
                         const sweep_rule &r = sweep_rule(), const std::string &label = "")
{
    std::string name = label;
    if (name.empty()) {
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < frame.size() && i < 32; i++) {
            name += digits[frame[i] >> 4];
            name += digits[frame[i] & 15];
        }
        name += frame.size() > 32 ? "... (" + std::to_string(frame.size()) + " bytes)" : "";
    }
    name += " (-v" + std::to_string(o.verbose) + (o.quiet ? " -q" : "") + (o.print_link_header ? " -e" : "") + ")";
    check_sweep(truncation_sweep(link_type, frame, o), r, name);
}

#endif
