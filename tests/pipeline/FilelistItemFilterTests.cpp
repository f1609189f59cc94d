/*
 * Checks the filter over the file list: a switch that hides items, a search in the path and a
 * search in the result. Each case puts an item into one of four states, with a result made in
 * memory where the state has one, and asks the filter for its verdict. An item passes only if
 * every input that is set agrees.
 */
#include "pipeline/FilelistItemFilter.h"

#include <gtest/gtest.h>

namespace {

// A finished result whose kind and single parameter the test chooses.
class StubData : public VeltrixData {
public:
    // The flag and the single parameter are all the filter has to look at, so each case controls
    // exactly what can match.
    StubData(const QString& path, bool unknown, const QString& name, const QString& value) : VeltrixData(path)
    {
        setIsUnknown(unknown);
        ResultRecord record;
        record.extended.append(ExtTreeItem::groupTreeWithKey(QStringLiteral("General"), QStringLiteral("General"),
                                                             {ExtTreeItem::itemWithName(name, value)}, 0));
        setDict(record);
    }
};

// New has neither the done flag nor a result, and Failed is done without a result. The filter has
// to tell these two apart.
enum class State { New, Known, Unknown, Failed };

// A new item is returned before any flag is set. The value defaults to AAC, the text the content
// cases look for.
FilelistItemPtr itemIn(State state, const QString& prefixedPath, const QString& parameterValue = QStringLiteral("AAC"))
{
    const FilelistItemPtr item =
        FilelistItem::itemWithFilenameAndPrefixedPath(QStringLiteral("/drop/") + prefixedPath, prefixedPath);
    if (state == State::New)
        return item;
    item->setIsDone(true);
    item->setIsFailed(state == State::Failed);
    if (state != State::Failed)
        item->setVeltrixData(std::make_shared<StubData>(item->filename(), state == State::Unknown,
                                                        QStringLiteral("Format"), parameterValue));
    return item;
}

} // namespace

// The initialisers set the switch, the path search and the content search, in that order. Any one
// of them is enough to make the filter active.
TEST(TheFilelistFilter, isAbsentWithoutAnyInput)
{
    EXPECT_FALSE(FilelistItemFilter{}.isActive());
    EXPECT_TRUE((FilelistItemFilter{true, {}, {}}.isActive()));
    EXPECT_TRUE((FilelistItemFilter{false, QStringLiteral("a"), {}}.isActive()));
    EXPECT_TRUE((FilelistItemFilter{false, {}, QStringLiteral("a")}.isActive()));
}

// The switch hides new items and unknown kinds but keeps failed ones, so failures stay in view.
// The path search covers folder parts too: "mov" is found in movies/a.mp3. The content search
// reads only the result, so "aac" misses a new item called aac.m4a.
TEST(TheFilelistFilter, decidesEachItemByAllOfItsInputs)
{
    struct Case {
        const char* what;
        FilelistItemFilter filter;
        State state;
        QString prefixedPath;
        bool passes;
    };
    const Case cases[] = {
        {"hide switch: not analysed yet", {true, {}, {}}, State::New, "a.mov", false},
        {"hide switch: known kind", {true, {}, {}}, State::Known, "a.mov", true},
        {"hide switch: unknown kind", {true, {}, {}}, State::Unknown, "a.txt", false},
        {"hide switch: failed, so no result", {true, {}, {}}, State::Failed, "a.mov", true},
        {"no switch: unknown kind", {false, {}, {}}, State::Unknown, "a.txt", true},
        {"name: other case", {false, "mov", {}}, State::New, "Clip.MOV", true},
        {"name: inside a folder part", {false, "mov", {}}, State::New, "movies/a.mp3", true},
        {"name: absent", {false, "mov", {}}, State::Known, "b.wav", false},
        {"name and switch both needed", {true, "mov", {}}, State::New, "Clip.MOV", false},
        {"content: value matches, any case", {false, {}, "aac"}, State::Known, "x.m4a", true},
        {"content: parameter name matches", {false, {}, "FORMAT"}, State::Known, "x.m4a", true},
        {"content: no result though the name holds it", {false, {}, "aac"}, State::New, "aac.m4a", false},
        {"content: failed item", {false, {}, "aac"}, State::Failed, "aac.m4a", false},
        {"content: no match", {false, {}, "FLAC"}, State::Known, "x.m4a", false},
        {"content and name both needed", {false, "zzz", "aac"}, State::Known, "x.m4a", false},
    };
    for (const Case& c : cases) {
        const FilelistItemPtr item = itemIn(c.state, c.prefixedPath);
        EXPECT_EQ(c.filter.accepts(*item), c.passes) << c.what;
    }
}
