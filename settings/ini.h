// The INI format on a file's bytes in memory, read and written the way the
// Windows profile functions treat it, so that a file moved between the
// Windows program and this one means the same to both.
//
// A line is a section header ("[name]", spaces inside the brackets ignored),
// a key line ("name=value"), or anything else (blank lines, comments, lines
// without "="), which belongs to no key. Lines end in LF, with or without a
// CR before it; a UTF-8 byte-order mark at the start of the file is skipped.
// Names match without regard to ASCII case. Only the first section of a name
// counts, and in it only the first key of a name.
//
// A file with no LF at all but with CRs (old Mac line ends) would be one
// line to the Windows functions: one header or key holding the whole file,
// after which every save would add the keys again. Such a file is read as
// lines ended by each CR instead, and keeps CR line ends when written.
#pragma once

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings::ini {

// A file's lines, parsed once, looked up and edited, and written out whole.
class Document {
 public:
  explicit Document(std::string_view file);
  // Its lines are views of its own bytes.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The value of `key` in the first section named `section`, with the
  // spaces, tabs and CRs around it removed and then one pair of matching
  // quotes (' or "); nullopt when the section or the key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  // Sets `key` to `value` (written as given) in the first section named
  // `section`. An existing key line is rewritten in place as key=value, the
  // name spelled as given here; a missing key goes after the section's last
  // non-blank line; a missing section goes at the end of the file. Every
  // other byte stays as it was. New lines use the file's own line end: that
  // of its first line, or CR LF, as the Windows functions write, when it has
  // none.
  void setValue(std::string_view section, std::string_view key, std::string_view value);

  // What to write so that value() gives `value` back: `value` itself, or
  // `value` in double quotes when its ends would otherwise be trimmed or
  // taken for quotes. nullopt when `value` holds a line end of this file (an
  // LF; in a file of CR line ends also a CR), which no line can.
  std::optional<std::string> storableValue(std::string_view value) const;

  // The file's bytes with the edits made.
  std::string text() const;

 private:
  // Kept small: a file has a Line for each of its lines.
  enum class End : unsigned char { None, Lf, CrLf, Cr };
  static std::string_view endText(End end);
  struct Line {
    enum class Kind : unsigned char { Blank, Section, Key, Other };
    std::string_view text;  // without its line end; in bytes_ or added_
    End end;                // None only for the file's last line
    Kind kind = Kind::Blank;
    // Where the name (of a section or a key) and the value (of a key, quotes
    // still on) lie in `text`, trimmed.
    size_t nameBegin = 0, nameSize = 0, valueBegin = 0, valueSize = 0;

    Line(std::string_view lineText, End lineEnd);
    std::string_view name() const { return text.substr(nameBegin, nameSize); }
    std::string_view value() const { return text.substr(valueBegin, valueSize); }
  };

  // Where a key is, or would go.
  struct Place {
    std::optional<size_t> section;  // index of the section's header line
    std::optional<size_t> key;      // index of the key's line
    size_t lastFilled = 0;          // the section's last non-blank line
  };
  Place locate(std::string_view section, std::string_view key) const;
  // Holds `text`, a line written here, for as long as the document lives.
  std::string_view holdText(std::string text);
  void insertAfter(size_t index, std::initializer_list<std::string_view> texts);

  std::string bom_;
  std::string bytes_;              // the file's, after the mark
  std::deque<std::string> added_;  // the text of lines written here
  std::vector<Line> lines_;        // never empty: an empty file has one empty line
  bool crEnds_ = false;            // a lone CR ends a line
  End newEnd_ = End::CrLf;         // the line end of lines added
};

}  // namespace settings::ini
