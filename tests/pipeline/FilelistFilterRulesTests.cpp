/*
 * Checks the filter rules that let an item through by its file type, its parameter names or its
 * parameter values. The tests build a finished result in memory, wrap it in an item and ask the
 * rules whether they accept it. Most cases sit in tables whose first column is printed when a row
 * fails. The later tests cover joining several rules, items without a result, and the rules
 * working beside the two text searches.
 */
#include "pipeline/FilelistItemFilter.h"

#include <gtest/gtest.h>

namespace {

using Rule = FilelistFilterRule;
using Attr = FilelistFilterRule::Attribute;
using Op = FilelistFilterRule::Operator;
using Match = FilelistFilterRules::Match;

// The names match the type texts used in the rules, so "Video" in a rule stands for Video here.
enum Kind { Video, Audio, Image, Unknown };

// A finished result of one kind with a group of two parameters and a nested group of one.
class KindData : public VeltrixData {
public:
    // A video is flagged as audio too, like a film with sound. The rules therefore can't go by the
    // audio flag alone: a Video must fail "type is Audio".
    KindData(const QString& path, Kind kind) : VeltrixData(path)
    {
        setIsVideo(kind == Video);
        setIsAudio(kind == Video || kind == Audio);
        setIsImage(kind == Image);
        setIsUnknown(kind == Unknown);
        ResultRecord record;
        // Becomes a child of General below, so GPSLatitude is found only by a search that goes
        // down into nested groups.
        const ExtTreeItemPtr nested = ExtTreeItem::groupTreeWithKey(
            QStringLiteral("GPS"), QStringLiteral("GPS"),
            {ExtTreeItem::itemWithName(QStringLiteral("GPSLatitude"), QStringLiteral("48.85"))}, 0);
        // No parameter name or value contains the word "General", so a hit on it could only come
        // from the group's title.
        record.extended.append(ExtTreeItem::groupTreeWithKey(
            QStringLiteral("General"), QStringLiteral("General"),
            {ExtTreeItem::itemWithName(QStringLiteral("Format"), QStringLiteral("MPEG-4")),
             ExtTreeItem::itemWithName(QStringLiteral("Artist"), QStringLiteral("Ada Lovelace")), nested},
            0));
        setDict(record);
    }
};

// Returns a new item on each call, so no case can affect another. It has both a result and the
// done flag, and "clip.mp4" is the name the last test searches for.
FilelistItemPtr analysed(Kind kind)
{
    const FilelistItemPtr item =
        FilelistItem::itemWithFilenameAndPrefixedPath(QStringLiteral("/drop/clip.mp4"), QStringLiteral("clip.mp4"));
    item->setVeltrixData(std::make_shared<KindData>(item->filename(), kind));
    item->setIsDone(true);
    return item;
}

FilelistFilterRules rulesOf(Match match, QList<Rule> rules)
{
    return FilelistFilterRules{match, std::move(rules)};
}

} // namespace

// Each rule stands alone, so the verdict is its own. Text is compared without regard to case:
// "mpeg-4" equals MPEG-4, but "MPEG" is only a part and fails Is. For parameters IsNot means that
// none equals the text: 48.85 fails because one value equals it, though the others differ.
TEST(TheFilterRules, decideEachRowOnTheResult)
{
    struct Case {
        const char* what;
        Rule rule;
        Kind kind;
        bool passes;
    };
    const Case cases[] = {
        {"type is: same kind", {Attr::FileType, Op::Is, "Video"}, Video, true},
        {"type is: other kind", {Attr::FileType, Op::Is, "Image"}, Video, false},
        {"type is not: other kind", {Attr::FileType, Op::IsNot, "Image"}, Video, true},
        {"type is not: same kind", {Attr::FileType, Op::IsNot, "Unknown"}, Unknown, false},
        {"type is: a video with sound is no audio file", {Attr::FileType, Op::Is, "Audio"}, Video, false},
        {"type is: audio", {Attr::FileType, Op::Is, "Audio"}, Audio, true},
        {"type is not: audio for an image", {Attr::FileType, Op::IsNot, "Audio"}, Image, true},
        {"name contains, any case", {Attr::ParameterName, Op::Contains, "form"}, Image, true},
        {"name contains, nested group", {Attr::ParameterName, Op::Contains, "latitude"}, Image, true},
        {"name contains: group titles are no parameters", {Attr::ParameterName, Op::Contains, "General"}, Image, false},
        {"name is: whole name only", {Attr::ParameterName, Op::Is, "artist"}, Image, true},
        {"name is: part of a name", {Attr::ParameterName, Op::Is, "Art"}, Image, false},
        {"name is not: no such parameter", {Attr::ParameterName, Op::IsNot, "Copyright"}, Image, true},
        {"name is not: the parameter exists", {Attr::ParameterName, Op::IsNot, "Format"}, Image, false},
        {"value contains", {Attr::ParameterValue, Op::Contains, "lovelace"}, Audio, true},
        {"value contains: names are not values", {Attr::ParameterValue, Op::Contains, "Artist"}, Audio, false},
        {"value is", {Attr::ParameterValue, Op::Is, "mpeg-4"}, Audio, true},
        {"value is: part of a value", {Attr::ParameterValue, Op::Is, "MPEG"}, Audio, false},
        {"value is not: some value equals", {Attr::ParameterValue, Op::IsNot, "48.85"}, Audio, false},
        {"value is not: none equals", {Attr::ParameterValue, Op::IsNot, "AAC"}, Audio, true},
    };
    for (const Case& c : cases) {
        const FilelistFilterRules rules = rulesOf(Match::All, {c.rule});
        // Rules that aren't active accept every item, so without this check a row wrongly skipped
        // as incomplete could look like a pass.
        EXPECT_TRUE(rules.isActive()) << c.what;
        EXPECT_EQ(rules.accepts(*analysed(c.kind)), c.passes) << c.what;
    }
}

// An incomplete row is left out of the decision, counting neither as a match nor as a miss. If
// only such rows remain, the filter is inactive and lets everything through.
TEST(TheFilterRules, joinRowsByAnyOrAllAndSkipIncompleteRows)
{
    const Rule isVideo{Attr::FileType, Op::Is, "Video"};
    const Rule isImage{Attr::FileType, Op::Is, "Image"};
    const Rule hasArtist{Attr::ParameterName, Op::Is, "Artist"};
    // Every value contains the empty text, so if this row counted, it would always match.
    const Rule emptyText{Attr::ParameterValue, Op::Contains, ""};
    // Not one of the four file types, so the row can't be decided.
    const Rule strangeType{Attr::FileType, Op::Is, "Document"};
    // The type is known, but Contains doesn't apply to file types, so this row is skipped as well.
    const Rule containsType{Attr::FileType, Op::Contains, "Video"};
    struct Case {
        const char* what;
        FilelistFilterRules rules;
        bool active;
        bool passes;
    };
    // Every case is asked about a video, so isVideo and hasArtist hold and isImage fails. In the
    // last row isImage fails and the empty text is skipped, which leaves no match under Any.
    const Case cases[] = {
        {"no rows", rulesOf(Match::All, {}), false, true},
        {"only incomplete rows", rulesOf(Match::All, {emptyText, strangeType, containsType}), false, true},
        {"all: every row matches", rulesOf(Match::All, {isVideo, hasArtist}), true, true},
        {"all: one row fails", rulesOf(Match::All, {isVideo, isImage}), true, false},
        {"any: one row matches", rulesOf(Match::Any, {isImage, hasArtist}), true, true},
        {"any: no row matches", rulesOf(Match::Any, {isImage, Rule{Attr::ParameterName, Op::Is, "Lens"}}), true, false},
        {"all: incomplete row does not veto", rulesOf(Match::All, {isVideo, emptyText}), true, true},
        {"any: incomplete row does not match", rulesOf(Match::Any, {isImage, emptyText}), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rules.isActive(), c.active) << c.what;
        EXPECT_EQ(c.rules.accepts(*analysed(Video)), c.passes) << c.what;
    }
}

// Without a result there is nothing to judge, so even a negative rule such as "is not Image"
// refuses the item. That goes for a new item as well as for one that is done but failed.
TEST(TheFilterRules, letNoItemWithoutAResultThrough)
{
    const FilelistFilterRules notImage = rulesOf(Match::All, {Rule{Attr::FileType, Op::IsNot, "Image"}});
    const FilelistItemPtr fresh =
        FilelistItem::itemWithFilenameAndPrefixedPath(QStringLiteral("/drop/a.mov"), QStringLiteral("a.mov"));
    EXPECT_FALSE(notImage.accepts(*fresh));
    fresh->setIsDone(true);
    fresh->setIsFailed(true);
    EXPECT_FALSE(notImage.accepts(*fresh));
    // With no rules the same item passes: the refusal comes from the rules, not from the item.
    EXPECT_TRUE(FilelistFilterRules{}.accepts(*fresh));
}

// Rules alone are enough to make the filter active. Once a search is added, both have to agree.
TEST(TheFilelistFilter, appliesItsRulesAfterTheSearches)
{
    FilelistItemFilter filter;
    EXPECT_FALSE(filter.isActive());
    filter.rules = rulesOf(Match::All, {Rule{Attr::FileType, Op::Is, "Audio"}});
    EXPECT_TRUE(filter.isActive());
    EXPECT_TRUE(filter.accepts(*analysed(Audio)));
    EXPECT_FALSE(filter.accepts(*analysed(Image)));
    // The rule still matches the audio item, but "other" isn't in clip.mp4, and one failing input
    // is enough to refuse it.
    filter.filenameSearch = QStringLiteral("other");
    EXPECT_FALSE(filter.accepts(*analysed(Audio)));
    // All three inputs match now, whatever the case: CLIP in the file name, lovelace in the value
    // "Ada Lovelace", and the type.
    filter.filenameSearch = QStringLiteral("CLIP");
    filter.globalSearch = QStringLiteral("lovelace");
    EXPECT_TRUE(filter.accepts(*analysed(Audio)));
}
