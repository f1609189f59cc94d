<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English: the plural forms of the texts counted with %n; every other text stands as written. -->
<TS version="2.1" language="en">
<context>
    <name>MainView</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) (of %1 total)</source>
        <translation>
            <numerusform>%n file (of %1 total)</numerusform>
            <numerusform>%n files (of %1 total)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message numerus="yes">
        <source>%n file(s) of the project no longer exist.</source>
        <translation>
            <numerusform>%n file of the project no longer exists.</numerusform>
            <numerusform>%n files of the project no longer exist.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ApplicationChooserDialog</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SheetController</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExportSheet</name>
    <message numerus="yes">
        <source>%n export file(s) could not be written.</source>
        <translation>
            <numerusform>%n export file could not be written.</numerusform>
            <numerusform>%n export files could not be written.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TimelineChart</name>
    <message numerus="yes">
        <source>Stream %1 (%2): %3, %n packet(s)</source>
        <translation>
            <numerusform>Stream %1 (%2): %3, %n packet</numerusform>
            <numerusform>Stream %1 (%2): %3, %n packets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n key frame(s)</source>
        <translation>
            <numerusform>, %n key frame</numerusform>
            <numerusform>, %n key frames</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TimelinePane</name>
    <message numerus="yes">
        <source>%n packet(s) without a timestamp, counted in the second of the last time known.</source>
        <translation>
            <numerusform>%n packet without a timestamp, counted in the second of the last time known.</numerusform>
            <numerusform>%n packets without a timestamp, counted in the second of the last time known.</numerusform>
        </translation>
    </message>
</context>
</TS>
