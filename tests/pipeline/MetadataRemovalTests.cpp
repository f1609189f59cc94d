/*
 * Checks the removal of metadata from files, in two parts. The first compares the parameter trees
 * from before and after a removal and lists what is gone, using trees written as short text rows.
 * The second starts a removal run, processes events until it has finished and then reads one
 * result per file handled. One of these tests works on real copies of a picture, the other puts
 * its own function in place of the remover.
 */
#include "pipeline/MetadataRemoval.h"

#include "EventLoop.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A result whose extended tree the test writes as "Group/Name=Value" lines; a group named
// "Outer>Inner" nests.
class TreeData : public VeltrixData {
public:
    // Gathers the rows by group and then builds one node per group. "XMP>Raw/Exposure=0.5" becomes
    // a group XMP that holds a group Raw with the parameter Exposure.
    explicit TreeData(const QStringList& rows) : VeltrixData(QStringLiteral("/x.jpg"))
    {
        ResultRecord record;
        QMap<QString, ExtTreeItemList> groups;
        QStringList order;
        for (const QString& row : rows) {
            const QString group = row.section(QLatin1Char('/'), 0, 0);
            const QString rest = row.section(QLatin1Char('/'), 1);
            // The map sorts its keys, so this list keeps the groups in the order of their first
            // row.
            if (!order.contains(group))
                order.append(group);
            // The name ends at the first "=" and the value is all that follows, so a value may
            // contain that sign itself.
            groups[group].append(
                ExtTreeItem::itemWithName(rest.section(QLatin1Char('='), 0, 0), rest.section(QLatin1Char('='), 1)));
        }
        for (const QString& group : order) {
            const QStringList parts = group.split(QLatin1Char('>'));
            ExtTreeItemPtr node = ExtTreeItem::groupTreeWithKey(parts.last(), parts.last(), groups[group], 0);
            // Each nested group gets an outer node of its own, so "XMP>Photo Sphere" and "XMP>Raw"
            // give two XMP nodes side by side.
            if (parts.size() == 2)
                node = ExtTreeItem::groupTreeWithKey(parts[0], parts[0], {node}, 0);
            record.extended.append(node);
        }
        setDict(record);
    }
};

} // namespace

// A parameter is known by its group path and its name, and a new value under the same name is no
// removal: File/Size going from 7 KB to 6 KB isn't listed. Keywords, there twice before and once
// after, is listed once, with the value b.
TEST(TheRemovalDifference, listsWhatWasThereBeforeAndIsGoneAfter)
{
    const QStringList camera{"Image/Manufacturer=Veltrix", "GPS/GPS Latitude=55", "GPS/GPS Version ID=2.3",
                             "XMP/GPS Latitude=55N",       "XMP/Creator=Ada",     "File/Size=7 KB"};
    struct Case {
        const char* what;
        QStringList before;
        QStringList after;
        QList<RemovedParameter> removed;
    };
    const Case cases[] = {
        {"nothing changed", camera, camera, {}},
        {"a group's rows gone, one kept",
         camera,
         {"Image/Manufacturer=Veltrix", "GPS/GPS Version ID=2.3", "XMP/Creator=Ada", "File/Size=6 KB"},
         {{"GPS", "GPS Latitude", "55"}, {"XMP", "GPS Latitude", "55N"}}},
        {"same name in another group does not count",
         {"GPS/Latitude=1", "XMP/Latitude=2"},
         {"XMP/Latitude=2"},
         {{"GPS", "Latitude", "1"}}},
        {"a repeated name counts each time",
         {"IPTC/Keywords=a", "IPTC/Keywords=b"},
         {"IPTC/Keywords=a"},
         {{"IPTC", "Keywords", "b"}}},
        {"changed values are no removal", {"File/Modified=Monday"}, {"File/Modified=Tuesday"}, {}},
        {"nested groups by their path",
         {"XMP>Photo Sphere/Projection=equirect", "XMP>Raw/Exposure=0.5"},
         {"XMP>Raw/Exposure=0.5"},
         {{"XMP / Photo Sphere", "Projection", "equirect"}}},
        {"new parameters after are not listed", {"File/Size=1"}, {"File/Size=1", "File/Extra=2"}, {}},
    };
    for (const Case& c : cases) {
        const TreeData before(c.before), after(c.after);
        EXPECT_EQ(removedParameters(&before, &after), c.removed) << c.what;
    }
    const TreeData before(camera);
    // Without a result afterwards all six camera rows count as removed.
    EXPECT_EQ(removedParameters(&before, nullptr).size(), camera.size()) << "no result after: everything gone";
    EXPECT_TRUE(removedParameters(nullptr, &before).isEmpty()) << "no result before: nothing to compare";
}

// Uses two copies of one picture, the second write-protected, to show that a file that can't be
// changed is reported and doesn't spoil the other's result.
TEST(ARemovalRun, removesThePositionOnItsOwnThreadAndReportsEachFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString writable = dir.filePath(QStringLiteral("a.jpg"));
    const QString readOnly = dir.filePath(QStringLiteral("b.jpg"));
    for (const QString& copy : {writable, readOnly})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRIX_FIXTURES_DIR "/image/camera.jpg"), copy));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Read before the run starts, so that the bytes can be compared at the end.
    const QByteArray readOnlyBytes = [&] {
        QFile f(readOnly);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Asks for the GPS data only. The checks below expect the position stored in XMP to go as
    // well, while the GPS version and the manufacturer stay.
    oEXIV2::_oEXIV2Metadata gps;
    gps.gps = true;
    MetadataRemovalRun run({writable, readOnly}, gps, {});
    QList<int> progress;
    QObject::connect(&run, &MetadataRemovalRun::progress, [&](int done, int total, const QString&) {
        EXPECT_EQ(total, 2);
        progress.append(done);
    });
    run.start();
    ASSERT_TRUE(processEventsUntil([&] { return run.isFinished(); }, 60000));
    // One report more than there are files: 0 at the start, then the number done after each file.
    EXPECT_EQ(progress, (QList<int>{0, 1, 2}));
    ASSERT_EQ(run.results().size(), 2);

    // Results are in the order in which the paths were given, so index 0 is the writable copy.
    const MetadataRemovalResult& done = run.results()[0];
    EXPECT_TRUE(done.succeeded) << done.message.toStdString();
    QStringList removedNames;
    for (const RemovedParameter& p : done.removed)
        removedNames.append(p.group + QLatin1Char(':') + p.name);
    EXPECT_TRUE(removedNames.contains(QStringLiteral("GPS:GPS Latitude"))) << removedNames.join(',').toStdString();
    EXPECT_TRUE(removedNames.contains(QStringLiteral("XMP:GPS Longitude"))) << removedNames.join(',').toStdString();
    EXPECT_FALSE(removedNames.contains(QStringLiteral("GPS:GPS Version ID")));
    EXPECT_FALSE(removedNames.contains(QStringLiteral("Image:Manufacturer")));
    // Stops the test here if there is no result, as the next line reads from it.
    ASSERT_TRUE(done.after);
    EXPECT_FALSE(done.after->mapLocation()) << "the file still has a position";

    const MetadataRemovalResult& refused = run.results()[1];
    EXPECT_FALSE(refused.succeeded);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("read-only")));
    EXPECT_TRUE(refused.removed.isEmpty());
    QFile f(readOnly);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Refusing the file must leave its content as it was, byte for byte.
    EXPECT_EQ(f.readAll(), readOnlyBytes);
}

// Cancelling takes effect between files: the first is finished and keeps its result, the other two
// are never begun.
TEST(ARemovalRun, stopsBeforeTheNextFileWhenCancelled)
{
    oEXIV2::_oEXIV2Metadata xmp;
    xmp.xmp = true;
    MetadataRemovalRun run({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")}, xmp, {});
    QStringList touched;
    // Takes the place of the real removal, so the made-up paths are enough. It has to be set
    // before the run starts.
    run.setRemover([&](const oEXIV2::_oEXIV2Metadata&, const QString& path, QString*) {
        touched.append(path); // the worker waits for nothing, so cancel from here
        run.cancel();
        return true;
    });
    run.start();
    ASSERT_TRUE(processEventsUntil([&] { return run.isFinished(); }, 60000));
    EXPECT_EQ(touched, QStringList{QStringLiteral("/a.jpg")});
    EXPECT_EQ(run.results().size(), 1);
}
