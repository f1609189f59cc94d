// The compact form in which the analyzer helper hands results back: every field survives the trip,
// sharing survives it, and broken input is refused without harm.

#include "analysis/VeltrixDataCodec.h"
#include "core/AnalysisProgress.h"
#include "core/TextPool.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QColorSpace>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Compares two optional styled texts by their plain text and by where the titles lie, since equal
// words with different title ranges would look different in a pane.
void expectSameStyled(const std::optional<StyledText>& a, const std::optional<StyledText>& b)
{
    // An ASSERT leaves only this helper, not the calling test. Past it both sides are present or
    // both absent, so testing one side is enough before reading either.
    ASSERT_EQ(a.has_value(), b.has_value());
    if (a.has_value()) {
        EXPECT_EQ(a->plainText(), b->plainText());
        EXPECT_EQ(a->titleRanges(), b->titleRanges());
    }
}

void expectSameFlatItem(const FlatItemPtr& a, const FlatItemPtr& b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_EQ(a->isPrivateInfo, b->isPrivateInfo);
    EXPECT_EQ(a->skipInExtended, b->skipInExtended);
    EXPECT_EQ(a->skipInExport, b->skipInExport);
    EXPECT_EQ(a->skipInComparison, b->skipInComparison);
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(a->label, b->label);
    EXPECT_EQ(a->value, b->value);
    EXPECT_EQ(a->rawValue, b->rawValue);
    // Two variants of different number types can compare equal, such as an int 42 and a qint64 42,
    // so the stored type is checked on its own.
    EXPECT_EQ(a->rawValue.metaType(), b->rawValue.metaType());
}

// Declared ahead because a node compares its children through the list and the list compares its
// nodes, each calling the other.
void expectSameNodes(const ExtTreeItemList& a, const ExtTreeItemList& b);

void expectSameNode(const ExtTreeItemPtr& a, const ExtTreeItemPtr& b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    // Traces nest with the recursion, so a failure deep in a tree prints the names from the
    // failing node up to its root.
    SCOPED_TRACE(qPrintable(a->name()));
    EXPECT_EQ(a->isMediaStream(), b->isMediaStream());
    EXPECT_EQ(a->isGroupTree(), b->isGroupTree());
    EXPECT_EQ(a->isLocation(), b->isLocation());
    EXPECT_EQ(a->key(), b->key());
    EXPECT_EQ(a->name(), b->name());
    expectSameStyled(a->value(), b->value());
    EXPECT_EQ(a->mediaStreamIndex(), b->mediaStreamIndex());
    EXPECT_EQ(a->decodedFrom(), b->decodedFrom());
    // No children list and an empty one are different states: null must meet null, and an empty
    // list goes on to the size check.
    ASSERT_EQ(a->children() == nullptr, b->children() == nullptr);
    if (a->children())
        expectSameNodes(*a->children(), *b->children());
    EXPECT_EQ(a->isPrivateInfo(), b->isPrivateInfo());
    EXPECT_EQ(a->skipInComparison(), b->skipInComparison());
}

void expectSameNodes(const ExtTreeItemList& a, const ExtTreeItemList& b)
{
    // Must stop here on unequal sizes, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        expectSameNode(a[i], b[i]);
}

// The summary as the panes read it: every field but the stream lines, which are nodes.
GeneralInfo withoutStreamLines(GeneralInfo g)
{
    // The parameter is a copy, so the caller's summary keeps its stream lines. expectSame compares
    // those separately, node by node, since a decoded result has nodes of its own.
    g.streams.reset();
    return g;
}

void expectSameCover(const CoverData& a, const CoverData& b)
{
    EXPECT_EQ(a, b);
    // Equality of images passes over the resolution, so the properties that travel beside the
    // pixels are checked one by one. Covers held as bytes are fully settled by the comparison
    // above.
    if (const auto* image = std::get_if<QImage>(&a)) {
        const QImage& other = std::get<QImage>(b);
        EXPECT_EQ(image->format(), other.format());
        EXPECT_EQ(image->colorSpace(), other.colorSpace());
        EXPECT_EQ(image->dotsPerMeterX(), other.dotsPerMeterX());
        EXPECT_EQ(image->dotsPerMeterY(), other.dotsPerMeterY());
    }
}

// Flattens an export record into one line per item, such as "General/Key=Label:text", with "-" for
// a missing name or value. A missing record gives no lines, while a present one gives at least its
// file name, so the two can't be mistaken for each other.
QStringList exportRecordLines(const std::optional<ExportRecord>& record)
{
    QStringList lines;
    if (!record)
        return lines;
    lines.append(record->fileName);
    for (const ExportRecord::Group& group : record->groups)
        for (const QList<ExportItem>& stream : group.streams)
            for (const ExportItem& item : stream)
                lines.append(QStringLiteral("%1/%2=%3:%4")
                                 .arg(group.name, item.option, item.name.value_or("-"),
                                      item.value ? item.value->plainText() : "-"));
    return lines;
}

// A decoded result reads as its original: the same compact form again, and the same answers from
// every reader the window, the exports and the filters use. A field the codec forgets shows in
// one or the other.
void expectSame(const VeltrixData& a, const VeltrixData& b)
{
    // This alone would miss a field the codec leaves out, because both encodings would lack it
    // alike. It catches values that change on the way, and the readers below catch what was
    // dropped.
    EXPECT_EQ(VeltrixDataCodec::encode(a), VeltrixDataCodec::encode(b)) << "encoding again gives other bytes";
    EXPECT_EQ(a.filename(), b.filename());
    EXPECT_EQ(a.options(), b.options());
    EXPECT_EQ(a.duration(), b.duration());
    EXPECT_EQ(a.isImage(), b.isImage());
    EXPECT_EQ(a.isVideo(), b.isVideo());
    EXPECT_EQ(a.isAudio(), b.isAudio());
    EXPECT_EQ(a.isUnknown(), b.isUnknown());
    EXPECT_EQ(a.mapLocation(), b.mapLocation());
    EXPECT_EQ(a.format(), b.format());
    EXPECT_EQ(a.formatProfile(), b.formatProfile());
    EXPECT_EQ(a.hasCover(), b.hasCover());
    EXPECT_EQ(a.hasPreviews(), b.hasPreviews());
    EXPECT_EQ(a.groupNamesInDisplayOrder(), b.groupNamesInDisplayOrder());
    EXPECT_EQ(a.stringForExportText(), b.stringForExportText());
    EXPECT_EQ(a.stringForExportTextWithoutFilePrivate(), b.stringForExportTextWithoutFilePrivate());
    EXPECT_EQ(a.stringForExportGeneral(), b.stringForExportGeneral());
    EXPECT_EQ(exportRecordLines(a.computeExportInfo()), exportRecordLines(b.computeExportInfo()));
    EXPECT_EQ(exportRecordLines(a.computeExportInfoWithoutFilePrivate(true)),
              exportRecordLines(b.computeExportInfoWithoutFilePrivate(true)));
    ASSERT_EQ(a.dict().has_value(), b.dict().has_value());
    if (a.dict()) {
        // The stream lines are taken out on both sides and compared further down, where their
        // presence is checked before their content.
        EXPECT_EQ(withoutStreamLines(a.dict()->general), withoutStreamLines(b.dict()->general));
        expectSameCover(a.dict()->general.coverData, b.dict()->general.coverData);
        expectSameNodes(a.dict()->extended, b.dict()->extended);
        EXPECT_EQ(a.dict()->data, b.dict()->data);
        EXPECT_EQ(a.dict()->exportOptions, b.dict()->exportOptions);
        ASSERT_EQ(a.dict()->general.streams.has_value(), b.dict()->general.streams.has_value());
        if (const auto& streams = a.dict()->general.streams) {
            expectSameNodes(streams->content, b.dict()->general.streams->content);
            ASSERT_EQ(streams->dict.has_value(), b.dict()->general.streams->dict.has_value());
            if (streams->dict) {
                EXPECT_EQ(streams->dict->container, b.dict()->general.streams->dict->container);
            }
        }
    }
    ASSERT_EQ(a.toolInfo() == nullptr, b.toolInfo() == nullptr);
    if (a.toolInfo()) {
        // The order of the keys counts too. The loop then looks up each key on both sides, so a
        // lookup that fails on one side only shows as a null mismatch.
        EXPECT_EQ(a.toolInfo()->keys(), b.toolInfo()->keys());
        for (const QString& key : a.toolInfo()->keys())
            expectSameFlatItem(a.toolInfo()->itemForKey(key), b.toolInfo()->itemForKey(key));
    }
    ASSERT_EQ(a.treeData().has_value(), b.treeData().has_value());
    if (a.treeData())
        expectSameNodes(*a.treeData(), *b.treeData());
    // Runs the search for "a" and flattens its hits to text. A search without hits yields an empty
    // list, so a result that finds something never equals one that finds nothing.
    const auto searched = [](const VeltrixData& d) {
        QStringList lines;
        if (const auto found = d.extendedContentHaving(QStringLiteral("a")))
            VeltrixData::_convertFromDataArray(*found, lines, false);
        return lines;
    };
    EXPECT_EQ(searched(a), searched(b));
}

// Encodes and decodes once, adding the decoder's message to a failure. ASSERT can't be used in a
// function that returns a value, so this may hand back null and callers must check before they
// dereference it.
std::shared_ptr<VeltrixData> roundTrip(const VeltrixData& data)
{
    QString error;
    std::shared_ptr<VeltrixData> decoded = VeltrixDataCodec::decode(VeltrixDataCodec::encode(data), &error);
    EXPECT_NE(decoded, nullptr) << error.toStdString();
    return decoded;
}

// A result with every part filled, including the kinds of a hand-made mix and the parts only
// the system-image path fills.
AnalysisFindings everyPart(bool encodedCover);

// A result with the setters applied on top of its findings. The constructor argument chooses the
// form of the cover: a decoded image by default, or raw bytes.
class EveryField : public VeltrixData {
public:
    explicit EveryField(bool encodedCover = false)
        : VeltrixData(QStringLiteral("/somewhere/ünïcode file.mov"),
                      AnalysisOptions{.useSIUnits = false,
                                      .useSlowThumbProcessing = true,
                                      .displayOtherTracksInGeneral = true,
                                      .computeFileHashes = true,
                                      .skipExtAttributes = true,
                                      .videoUtility = QStringLiteral("exiftool")},
                      everyPart(encodedCover))
    {
        // Goes against the three kinds set in the findings, so a decoder that worked the flag out
        // from the kinds instead of carrying it would be caught.
        setIsUnknown(true);
        // Differs from the record's own 1.5 and -0.25, so a location derived again from the record
        // while decoding would show as a mismatch.
        setMapLocation(MapLocation{-33.8688, 151.2093});
    }
};

AnalysisFindings everyPart(bool encodedCover)
{
    AnalysisFindings findings;
    // Negative and too large for 32 bits, so a lost sign or a cut to four bytes changes the value.
    findings.duration = -1234567890123;
    findings.isImage = findings.isVideo = findings.isAudio = true;
    {
        StyledText styled;
        // Gives "Title plain T2", 14 characters, with titles at 0 for 5 characters and at 12 for
        // 2. The second range starts away from zero, so its offset is tested as well as its
        // length.
        styled.append(QStringLiteral("Title"), true)
            .append(QStringLiteral(" plain "))
            .append(QStringLiteral("T2"), true);
        const SourceItem source{QStringLiteral("Key"), QStringLiteral("Label"), styled, true, false, true, true};
        // The four flags alternate between true and false, so a codec that swapped two neighbours
        // would fail expectSameFlatItem.
        FlatItemPtr flat = FlatItem::itemWithKeyStringValueLabelIsPrivateInfoSkipInExtendedSkipInExportSkipInComparison(
            QStringLiteral("Flat.Key"), QStringLiteral("flat value"), QStringLiteral("Flat label"), true, false, true,
            false);
        // The broken-input test searches the encoded bytes for exactly this qint64 and needs to
        // find it once. Changing the type or value here, or adding a second raw 42, means changing
        // the pattern there.
        flat->rawValue = QVariant(qint64(42));
        // The length is given because the first byte is zero, which would otherwise end the
        // literal and leave an empty array.
        FlatItemPtr other = FlatItem::itemWithKeyLabelRawValue(QStringLiteral("Other.Key"), QStringLiteral("Other"),
                                                               QVariant(QByteArray("\x00\x01\xff", 3)));

        ExtTreeItemPtr leaf = ExtTreeItem::itemWithKey(QStringLiteral("Key"), QStringLiteral("Label"), styled);
        leaf->setSourceFlags(source);
        ExtTreeItemPtr location = ExtTreeItem::locationItemWithName(QStringLiteral("Location"), QStringLiteral("x"));
        ExtTreeItemPtr stream = ExtTreeItem::mediaStreamItemWithKey(QStringLiteral("Video"), QStringLiteral("Video"),
                                                                    QStringLiteral("AVC"), 3);
        ExtTreeItemPtr group = ExtTreeItem::groupTreeWithKey(QStringLiteral("General"), QStringLiteral("General"),
                                                             {leaf, location, stream}, 7);
        // A search copy shares the children list of its original.
        ExtTreeItemPtr copy = group->newInstanceWithSameProperties();
        ExtTreeItemPtr bare = ExtTreeItem::itemWithName(QStringLiteral("Bare"), QStringLiteral(""));
        // Takes the empty text away again, so the node has no value at all. The codec has to keep
        // that apart from a value that is present but empty.
        bare->setValue(std::nullopt);

        ResultRecord record;
        GeneralInfo& g = record.general;
        // Counts the fields so that each text is unique and a swap of two fields shows. The first,
        // sixth, eleventh and so on get a null string inside a present optional; the second gets
        // "text 2", the third "text 3".
        int n = 0;
        for (std::optional<QString>* t : {&g.filesize,
                                          &g.filesizeinbytes,
                                          &g.localizedCreationDate,
                                          &g.localizedModificationDate,
                                          &g.creationDate,
                                          &g.modificationDate,
                                          &g.fileKind,
                                          &g.fileUTI,
                                          &g.finderComment,
                                          &g.fileLabelName,
                                          &g.fileFrom,
                                          &g.fileAuthors,
                                          &g.fileFromDate,
                                          &g.fileTagNames,
                                          &g.md5,
                                          &g.sha1,
                                          &g.format,
                                          &g.formatProfile,
                                          &g.duration,
                                          &g.bitrate,
                                          &g.imageSize,
                                          &g.imageSizeMP,
                                          &g.thumbCount})
            *t = n++ % 5 == 0 ? QString() : QStringLiteral("text %1").arg(n);
        // Width and height differ, so exchanging them can't go unnoticed. A new image has
        // undefined pixels, which is why it is filled before anything else.
        QImage cover(5, 3, QImage::Format_ARGB32);
        cover.fill(qRgba(10, 20, 30, 40));
        // The last pixel of the last row, in a colour and opacity of its own, shows whether rows,
        // columns and the alpha channel keep their places.
        cover.setPixel(4, 2, qRgba(200, 100, 50, 255));
        cover.setColorSpace(QColorSpace::SRgb);
        // The two resolutions differ so that exchanged axes are noticed.
        cover.setDotsPerMeterX(2835);
        cover.setDotsPerMeterY(1000);
        g.coverData = cover;
        // Replaces the image by seven bytes. The explicit length keeps the closing zero byte,
        // which a plain literal would lose.
        if (encodedCover)
            g.coverData = QByteArray("\x89PNG\r\n\0", 7);
        // Reuses the nodes built above instead of new ones, so the same node is reached from
        // several places in the result. One of the lists stays empty to check that it keeps its
        // position.
        StreamSummaryDict dict{QStringLiteral("MPEG-4"), {stream}, {leaf}, {}, {bare}};
        g.streams = StreamSummary{{leaf, stream}, dict};
        g.latitude = 1.5;
        g.longitude = -0.25;
        record.extended = {group, copy, bare};
        // The second, empty stream must survive as well: dropping it would change the number of
        // streams in the group. The first entry's label is the text whose buffer the sharing test
        // looks at.
        record.data[QStringLiteral("General")] = {
            StreamDict{{QStringLiteral("Key"), DataEntry{QStringLiteral("Label"), styled, true, true}}}, StreamDict{}};
        record.exportOptions[QStringLiteral("General")] = {{QStringLiteral("Key")}, {}};
        findings.record = record;

        auto info = std::make_shared<FlatInfo>();
        info->addItem(flat);
        info->addItem(other);
        findings.toolInfo = info;
        findings.treeData = ExtTreeItemList{group, leaf};
    }
    return findings;
}

} // namespace

TEST(TheCompactForm, keepsEveryFieldOfAHandMadeAnalysis)
{
    const EveryField original;
    const std::shared_ptr<VeltrixData> decoded = roundTrip(original);
    ASSERT_NE(decoded, nullptr);
    expectSame(original, *decoded);

    // Sharing comes back as sharing, so a decoded result costs no more memory than the original.
    const ExtTreeItemList& extended = decoded->dict()->extended;
    // These are the group and its copy, two separate nodes with one children list. Comparing the
    // pointers proves the list was decoded once; equal content would not.
    EXPECT_EQ(extended[0]->children(), extended[1]->children());
    EXPECT_EQ((*decoded->treeData())[0], extended[0]);

    // A cover kept as encoded bytes travels too, and a record-less analysis stays record-less.
    const EveryField encodedCover(true);
    const VeltrixData bare(QStringLiteral("bare"));
    // The cast gives both pointers the same type, without which the braced list could not be
    // deduced.
    for (const VeltrixData* data : {static_cast<const VeltrixData*>(&encodedCover), &bare}) {
        const std::shared_ptr<VeltrixData> back = roundTrip(*data);
        ASSERT_NE(back, nullptr);
        expectSame(*data, *back);
    }
}

TEST(TheCompactForm, sharesDecodedTextsBetweenResultsOnlyWhileOneUsesThem)
{
    // The original is a temporary that is gone after this statement, so from here on only the two
    // decoded results use their texts.
    const QByteArray bytes = VeltrixDataCodec::encode(EveryField());
    std::shared_ptr<VeltrixData> first = VeltrixDataCodec::decode(bytes);
    std::shared_ptr<VeltrixData> second = VeltrixDataCodec::decode(bytes);
    ASSERT_TRUE(first && second);
    // Returns the address of the label's characters, not the text, so equality below means one
    // shared buffer.
    const auto label = [](const VeltrixData& data) {
        return data.dict()->data.value(QStringLiteral("General")).constFirst().constBegin()->name.constData();
    };
    EXPECT_EQ(label(*first), label(*second));
    // The first call also clears texts left over from earlier tests. The figure it returns is then
    // what living results still use, a fair base for the two comparisons below.
    const std::size_t held = releaseUnusedInternedTexts();
    first.reset();
    // The second result still uses the same texts, so dropping the first frees none of them.
    EXPECT_EQ(releaseUnusedInternedTexts(), held);
    second.reset();
    EXPECT_LT(releaseUnusedInternedTexts(), held) << "the texts went with the last result using them";
}

TEST(TheCompactForm, keepsRealAnalysesOfEveryEngineAsTheyWere)
{
    // The libraries are set up once, before the first analysis, and one ExifTool process serves
    // all 27 runs: nine files under three sets of options.
    oEXIV2::setupLibrary();
    oMediaInfo::setupLibrary();
    const std::unique_ptr<TagrelayStayOpenProcess> bridge = TagrelayStayOpenProcess::init();
    ASSERT_NE(bridge, nullptr);
    const QString fixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);
    const AnalysisOptions everything{
        .useSlowThumbProcessing = true, .displayOtherTracksInGeneral = true, .computeFileHashes = true};
    const AnalysisOptions base2{.useSIUnits = false, .skipExtAttributes = true};
    const AnalysisOptions exiftool{.videoUtility = QStringLiteral("exiftool")};
    for (const AnalysisOptions& options : {everything, base2, exiftool}) {
        for (const char* name :
             {"/media/video.mp4", "/media/multi.mkv", "/media/cover.mp3", "/media/mono.wav", "/image/camera.jpg",
              "/image/photo.heic", "/image/plain.png", "/image/legacy.jpg", "/media/notes.txt"}) {
            SCOPED_TRACE(std::string(name) + " with " + options.videoUtility.toStdString());
            const std::shared_ptr<VeltrixData> data =
                VeltrixData::dataAboutFileWithOptionsAndExifTool(fixtures + QLatin1String(name), options, bridge.get());
            ASSERT_NE(data, nullptr);
            // Without a record on both sides expectSame would skip most of its checks and pass
            // while proving little.
            ASSERT_TRUE(data->dict());
            const std::shared_ptr<VeltrixData> decoded = roundTrip(*data);
            ASSERT_NE(decoded, nullptr);
            expectSame(*data, *decoded);
        }
    }
}

TEST(TheCompactForm, refusesTruncatedAndBrokenInput)
{
    const QByteArray good = VeltrixDataCodec::encode(EveryField());
    QString error;
    // Tries each shorter length from the empty input up to one byte short of the whole. The full
    // length is left out because it decodes.
    for (qsizetype size = 0; size < good.size(); ++size) {
        // Cleared each time, so a message left by the previous length can't pass for one from this
        // length.
        error.clear();
        EXPECT_EQ(VeltrixDataCodec::decode(good.left(size), &error), nullptr) << size;
        EXPECT_FALSE(error.isEmpty()) << size;
    }
    EXPECT_EQ(VeltrixDataCodec::decode(good + QByteArray(1, '\0'), &error), nullptr) << "trailing bytes";

    QByteArray otherVersion = good;
    // The version is the fifth byte, after four leading ones. The overwriting loop at the end
    // starts just behind it.
    otherVersion[4] = static_cast<char>(VeltrixDataCodec::kVersion + 1);
    EXPECT_EQ(VeltrixDataCodec::decode(otherVersion, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("version"))) << error.toStdString();

    // A raw value turned into a list that claims 2^31 names, in the same number of bytes: refused
    // before anything is reserved for it (type, null flag, then the value).
    const QByteArray rawFigure = QByteArray::fromHex("0000000400000000000000002a");
    // Both patterns are 13 bytes: four for the type, one null flag and eight for the value. Those
    // eight read as 42 in the figure, but as a count of 0x7fffffff and four further bytes in the
    // list. The total length stays the same, so the refusal can't come from a shifted remainder.
    const QByteArray rawList = QByteArray::fromHex("0000000b007fffffffffffffff");
    // The replacement below changes every match. Exactly one match means that only the raw value
    // is altered, and that the input really was altered.
    ASSERT_EQ(good.count(rawFigure), 1);
    QByteArray listed = good;
    listed.replace(rawFigure, rawList);
    error.clear();
    EXPECT_EQ(VeltrixDataCodec::decode(listed, &error), nullptr);
    // The message has to name the raw value, which shows that the refusal came from there and not
    // from some later field.
    EXPECT_TRUE(error.contains(QStringLiteral("raw value"))) << error.toStdString();

    // Any byte overwritten: decoding either refuses or yields an object, never reads out of bounds
    // nor builds a tree that loops (the export text below walks every tree).
    for (qsizetype at = 5; at < good.size(); ++at) {
        // Small values can pass for other flags, types or counts, while 0x7f and 0xff make large
        // or negative ones. Where the byte already had the value, the input is unchanged and
        // simply decodes.
        for (char value : {'\0', '\x01', '\x02', '\x7f', '\xff'}) {
            QByteArray broken = good;
            broken[at] = value;
            // Either outcome is accepted. The check is that decoding and walking the trees come to
            // an end without a crash.
            if (const std::shared_ptr<VeltrixData> data = VeltrixDataCodec::decode(broken))
                (void)data->stringForExportText();
        }
    }
}

TEST(TheProgressMarks, countStagesAndOnlyRisingEngineFigures)
{
    using namespace AnalysisProgress;
    const Snapshot before = snapshot();
    {
        const ScopedStage stage(Stage::MediaEngine);
        EXPECT_EQ(snapshot().stage, Stage::MediaEngine);
        uint64_t figure = 5;
        // The sampler reads the variable by reference each time a snapshot is taken. It is
        // declared after the figure and so goes first, which keeps the reference valid for as long
        // as it is used.
        const ScopedSampler sampler([&figure] { return figure; });
        const uint64_t first = snapshot().ticks;
        EXPECT_EQ(snapshot().ticks, first) << "a figure that stands still is no progress";
        figure = 3;
        EXPECT_EQ(snapshot().ticks, first) << "nor one that goes back";
        // 6 is above the 5 already counted, so this is a real rise and the ticks must grow.
        figure = 6;
        EXPECT_GT(snapshot().ticks, first);
    }
    // Leaving the block restores the former stage but takes back none of the ticks, so a watcher
    // never sees the count fall.
    EXPECT_EQ(snapshot().stage, before.stage);
    EXPECT_GT(snapshot().ticks, before.ticks);
}
