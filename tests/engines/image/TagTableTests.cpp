/*
 * Checks three static lookups of oEXIV2 against tables of inputs and expected answers: which Exif
 * tags are left out, what a mime type is called and whether it is raw, and what title a maker note
 * group gets. The functions take plain strings and a flag, so no image is opened and the order of
 * the cases does not matter. Each loop prints its input on failure, which tells the rows apart.
 */
#include "engines/image/oEXIV2.h"

#include <gtest/gtest.h>

namespace {

struct SkipCase {
    const char* tag;
    const char* ifd;
    const char* key;
    bool skipped;
};

TEST(TheExifFilter, skipsBookkeepingTagsInEveryIfdButKeepsMakerNoteTags)
{
    // The tag name alone does not decide. StripOffsets is skipped in SubImage1 but kept in a
    // vendor's group under Makernote, where the same name can mean something else. Offset is still
    // skipped under the key group Exif.MakerNote, while ByteOrder there is kept. Case counts, so
    // the lower-case stripoffsets passes.
    const SkipCase cases[] = {
        {"StripOffsets", "SubImage1", "Exif.SubImage1.StripOffsets", true},
        {"MakerNote", "Exif", "Exif.Photo.MakerNote", true},
        {"GPSTag", "IFD0", "Exif.Image.GPSTag", true},
        {"JPEGTables", "IFD1", "Exif.Thumbnail.JPEGTables", true},
        {"InterColorProfile", "IFD0", "Exif.Image.InterColorProfile", true},
        {"SubIFDs", "IFD0", "Exif.Image.SubIFDs", true},
        {"Offset", "Makernote", "Exif.MakerNote.Offset", true},
        {"StripOffsets", "Makernote", "Exif.Olympus.StripOffsets", false},
        {"MakerNote", "Makernote", "Exif.Nikon3.MakerNote", false},
        {"ByteOrder", "Makernote", "Exif.MakerNote.ByteOrder", false},
        {"Make", "IFD0", "Exif.Image.Make", false},
        {"JPEGInterchangeFormat", "IFD1", "Exif.Thumbnail.JPEGInterchangeFormat", false},
        {"stripoffsets", "IFD0", "Exif.Image.stripoffsets", false},
    };
    for (const SkipCase& c : cases)
        EXPECT_EQ(
            oEXIV2::skipExifTag(QString::fromLatin1(c.tag), QString::fromLatin1(c.ifd), QString::fromLatin1(c.key)),
            c.skipped)
            << c.key;
}

struct FormatCase {
    const char* mime;
    // Tells whether the file carries a DNG marker, which the mime type cannot show.
    bool hasDng;
    const char* type;
    bool raw;
};

TEST(TheFormatTable, namesEveryKnownMimeTypeAndFlagsTheRawOnes)
{
    // The DNG flag matters for image/tiff, where it turns TIFF into a raw DNG; with image/jpeg it
    // changes nothing. A type outside the table comes back as its own name and not raw, as
    // image/x-sony-arw shows. IMAGE/JPEG takes that path too, because the comparison respects
    // case.
    const FormatCase cases[] = {
        {"image/jpeg", false, "JPEG", false},
        {"image/x-exv", false, "EXV", false},
        {"image/heif", false, "HEIF", false},
        {"image/heic", false, "HEIF", false},
        {"image/avif", false, "AVIF", false},
        {"image/x-canon-cr2", false, "CR2", true},
        {"image/x-canon-cr3", false, "CR3", true},
        {"image/x-canon-crw", false, "CRW", true},
        {"image/x-minolta-mrw", false, "MRW", true},
        {"image/x-nikon-nef", false, "NEF", true},
        {"image/x-pentax-pef", false, "PEF", true},
        {"image/x-panasonic-rw2", false, "RW2", true},
        {"image/x-samsung-srw", false, "SRW", true},
        {"image/x-olympus-orf", false, "ORF", true},
        {"image/png", false, "PNG", false},
        {"image/pgf", false, "PGF", false},
        {"image/x-fuji-raf", false, "RAF", true},
        {"image/x-photoshop", false, "PSD", false},
        {"application/postscript", false, "EPS", false},
        {"application/rdf+xml", false, "XMP", false},
        {"image/jp2", false, "JP2", false},
        {"image/tiff", true, "DNG", true},
        {"image/tiff", false, "TIFF", false},
        {"image/jpeg", true, "JPEG", false},
        {"image/x-sony-arw", false, "image/x-sony-arw", false},
        {"IMAGE/JPEG", false, "IMAGE/JPEG", false},
    };
    for (const FormatCase& c : cases) {
        const oEXIV2::RawInfo info = oEXIV2::rawInfoForMimeType(QString::fromLatin1(c.mime), c.hasDng);
        EXPECT_EQ(info.imageType, QString::fromLatin1(c.type)) << c.mime;
        EXPECT_EQ(info.isRaw, c.raw) << c.mime;
    }
}

TEST(TheMakerNoteGroupNames, mapSharedTitlesAndLeaveUnknownGroupsAsTheyAre)
{
    // Several groups may share a title: CanonCs and Sony1MltCsA100 both become Camera Settings. A
    // group without a title is returned unchanged, and so is canoncs, since case counts here as
    // well.
    const std::pair<const char*, const char*> cases[] = {
        {"CanonCs", "Camera Settings"}, {"Sony1MltCsA100", "Camera Settings"},
        {"Nikon2", "Nikon Tags"},       {"NikonAFT", "AF Fine Tune"},
        {"CanonFi", "File Info"},       {"NikonSi02xx", "Shot Info"},
        {"OlympusFe1", "FE"},           {"PentaxDng", "Pentax Tags"},
        {"Sigma", "Sigma/Foveon Tags"}, {"SonyMinolta", "Sony Minolta Tags"},
        {"Casio2", "Casio2"},           {"canoncs", "canoncs"},
        {"MakerNote", "MakerNote"},
    };
    for (const auto& [group, title] : cases)
        EXPECT_EQ(oEXIV2::makernoteGroupName(QString::fromLatin1(group)), QString::fromUtf8(title)) << group;
}

} // namespace
