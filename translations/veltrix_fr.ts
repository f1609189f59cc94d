<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AboutDialog</name>
    <message>
        <location filename="../app/about/AboutDialog.cpp" line="+66"/>
        <source>About Veltrix</source>
        <translation>À propos de Veltrix</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A desktop inspector for media files: the technical parameters and metadata of audio, video and image files.</source>
        <translation>Un inspecteur de fichiers multimédias : les paramètres techniques et les métadonnées des fichiers audio, vidéo et image.</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+24"/>
        <source>Acknowledgments</source>
        <translation>Remerciements</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Check for Updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The check for updates failed: %1</source>
        <translation>La recherche de mises à jour a échoué : %1</translation>
    </message>
</context>
<context>
    <name>AppController</name>
    <message>
        <location filename="../app/AppController.cpp" line="+218"/>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
</context>
<context>
    <name>ApplicationChooserDialog</name>
    <message>
        <location filename="../app/openwith/ApplicationChooserDialog.cpp" line="+35"/>
        <source>Open With</source>
        <translation>Ouvrir avec</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1”</source>
        <translation>« %1 »</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose an application to open %1:</source>
        <translation>Choisissez une application pour ouvrir %1 :</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Applications</source>
        <translation>Applications</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>No application is registered for this type</source>
        <translation>Aucune application n’est enregistrée pour ce type</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>for example: vlc --fullscreen</source>
        <translation>par exemple : vlc --fullscreen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Or run a &amp;command:</source>
        <translation>Ou exécuter une &amp;commande :</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>The file could not be opened with %1.</source>
        <translation>Le fichier n’a pas pu être ouvert avec %1.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <location filename="../cli/main.cpp" line="+63"/>
        <source>Try &apos;veltrix-cli --help&apos; for more information.</source>
        <translation>Pour en savoir plus, faites « veltrix-cli --help ».</translation>
    </message>
    <message>
        <location line="+113"/>
        <source>the timeline cannot be read</source>
        <translation>la chronologie ne peut pas être lue</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Inspects media files: technical parameters and metadata tags.</source>
        <translation>Inspecte les fichiers multimédias : paramètres techniques et balises de métadonnées.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Output format: txt (default), html, csv, xml, json, plist or summary.</source>
        <translation>Format de sortie : txt (par défaut), html, csv, xml, json, plist ou summary.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>FMT</source>
        <translation>FMT</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Write one compound file (default: standard output).</source>
        <translation>Écrire un seul fichier pour tous les résultats (par défaut : la sortie standard).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FILE</source>
        <translation>FICHIER</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Write one file per analysed file into DIR, under names no file has yet.</source>
        <translation>Écrire un fichier par fichier analysé dans DOSSIER, sous des noms qu’aucun fichier ne porte encore.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+25"/>
        <location line="+3"/>
        <location line="+3"/>
        <source>DIR</source>
        <translation>DOSSIER</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>Write the comparison of the files instead (csv, or html with -f html).</source>
        <translation>Écrire plutôt la comparaison des fichiers (csv, ou html avec -f html).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Write a CSV sheet instead: one row per file (its full path first), one column per parameter of COLUMNS, a comma-separated list of Group:Label as the extended view names them (&quot;Video:Width&quot;, &quot;Audio #2:Language&quot;); write a comma inside a label as \,.</source>
        <translation>Écrire plutôt un tableau CSV : une ligne par fichier (son chemin complet en premier), une colonne par paramètre de COLUMNS, une liste séparée par des virgules de Groupe:Nom tels que la vue étendue les nomme (« Video:Width », « Audio #2:Language ») ; écrivez une virgule dans un nom sous la forme \,.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sort the sheet&apos;s rows by a column (Group:Label), naturally: numbers, sizes, durations and dates by magnitude.</source>
        <translation>Trier les lignes du tableau selon une colonne (Groupe:Nom), dans l’ordre naturel : nombres, tailles, durées et dates selon leur grandeur.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Sort the sheet in descending order.</source>
        <translation>Trier le tableau par ordre décroissant.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Leave out the private file information.</source>
        <translation>Omettre les informations privées des fichiers.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compute MD5 and SHA-1 digests.</source>
        <translation>Calculer les empreintes MD5 et SHA-1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>mediainfo (default) or exiftool, for files that are not images.</source>
        <translation>mediainfo (par défaut) ou exiftool, pour les fichiers qui ne sont pas des images.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>E</source>
        <translation>M</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sizes in KiB, MiB, GiB.</source>
        <translation>Tailles en Kio, Mio, Gio.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Skip extended attributes.</source>
        <translation>Ignorer les attributs étendus.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Write the covers of each media file into DIR.</source>
        <translation>Écrire les pochettes de chaque fichier multimédia dans DOSSIER.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Write the embedded previews of each image into DIR.</source>
        <translation>Écrire les aperçus intégrés de chaque image dans DOSSIER.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Write the attachments of each Matroska file into DIR.</source>
        <translation>Écrire les pièces jointes de chaque fichier Matroska dans DOSSIER.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Remove these metadata groups from the images, rewriting them in place: a comma-separated list of exif, makernote, gps, iptc, xmp.</source>
        <translation>Supprimer ces groupes de métadonnées des images, en les réécrivant sur place : une liste séparée par des virgules parmi exif, makernote, gps, iptc, xmp.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GROUPS</source>
        <translation>GROUPES</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Print an engine&apos;s own report instead: %1.</source>
        <translation>Afficher plutôt le rapport propre à un moteur : %1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>KIND</source>
        <translation>TYPE</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Write each file&apos;s bytes, packets and key frames per stream and second as CSV instead (stream,second,bytes,packets,keyframes).</source>
        <translation>Écrire plutôt en CSV les octets, les paquets et les images clés de chaque fichier par flux et par seconde (stream,second,bytes,packets,keyframes).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Print each file&apos;s stream figures instead: key-frame interval, mean and peak bit rate, frame types.</source>
        <translation>Afficher plutôt les chiffres des flux de chaque fichier : intervalle entre images clés, débit moyen et de pointe, types d’images.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Worker threads: 1 (default), 2, 4, 8 or auto.</source>
        <translation>Fils d’exécution : 1 (par défaut), 2, 4, 8 ou auto.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Only files whose listed path contains TEXT (any case).</source>
        <translation>Seulement les fichiers dont le chemin listé contient TEXTE (sans tenir compte de la casse).</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+3"/>
        <source>TEXT</source>
        <translation>TEXTE</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Only files with a parameter whose label or value holds TEXT.</source>
        <translation>Seulement les fichiers ayant un paramètre dont le nom ou la valeur contient TEXTE.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Leave out files of no recognised kind.</source>
        <translation>Omettre les fichiers de type non reconnu.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No progress on standard error.</source>
        <translation>Pas de progression sur la sortie d’erreur.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Also print the log on standard error, the engine libraries&apos; own messages included.</source>
        <translation>Afficher aussi le journal sur la sortie d’erreur, y compris les messages propres aux bibliothèques des moteurs.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Run the engines inside this process instead of the veltrix-analyzer helper (a file that crashes an engine then ends the run).</source>
        <translation>Exécuter les moteurs dans ce processus plutôt que dans le processus auxiliaire veltrix-analyzer (un fichier qui fait planter un moteur met alors fin à l’exécution).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Give up a file when its engine makes no progress for S seconds (default 20; not with --in-process).</source>
        <translation>Abandonner un fichier quand son moteur ne progresse plus pendant S secondes (20 par défaut ; pas avec --in-process).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Read image metadata text that is neither UTF-8 nor declared in NAME (default %1; also %2).</source>
        <translation>Lire dans le codage NAME le texte des métadonnées d’images qui n’est ni en UTF-8 ni d’un codage déclaré (%1 par défaut ; aussi %2).</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Files and folders to analyse; folders are expanded and sorted.</source>
        <translation>Fichiers et dossiers à analyser ; le contenu des dossiers est listé et trié.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PATH...</source>
        <translation>CHEMIN...</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>no PATH given</source>
        <translation>aucun CHEMIN indiqué</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>unknown format &apos;%1&apos; (%2)</source>
        <translation>format « %1 » inconnu (%2)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>-o and -d exclude each other</source>
        <translation>-o et -d s’excluent mutuellement</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the plist format is binary: give -o FILE or -d DIR</source>
        <translation>le format plist est binaire : indiquez -o FICHIER ou -d DOSSIER</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>--compare writes one file: use -o, not -d</source>
        <translation>--compare écrit un seul fichier : utilisez -o, pas -d</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>--compare writes csv or html, not %1</source>
        <translation>--compare écrit du csv ou du html, pas du %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>--sheet writes one file: not with --compare or -d</source>
        <translation>--sheet écrit un seul fichier : pas avec --compare ou -d</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>bad --sheet list: %1</source>
        <translation>liste --sheet incorrecte : %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>bad --sort column: %1</source>
        <translation>colonne --sort incorrecte : %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>--sort and --desc order a --sheet</source>
        <translation>--sort et --desc servent à trier un --sheet</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>-d writes export files: choose txt, html, csv, xml, json or plist</source>
        <translation>-d écrit des fichiers d’exportation : choisissez txt, html, csv, xml, json ou plist</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+19"/>
        <source>cannot create the folder &apos;%1&apos;</source>
        <translation>impossible de créer le dossier « %1 »</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>unknown engine &apos;%1&apos; (mediainfo or exiftool)</source>
        <translation>moteur « %1 » inconnu (mediainfo ou exiftool)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>unknown dump &apos;%1&apos; (%2)</source>
        <translation>rapport « %1 » inconnu (%2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>--dump, --timeline and --timeline-summary exclude each other</source>
        <translation>--dump, --timeline et --timeline-summary s’excluent mutuellement</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>unknown metadata groups &apos;%1&apos; (exif, makernote, gps, iptc, xmp)</source>
        <translation>groupes de métadonnées « %1 » inconnus (exif, makernote, gps, iptc, xmp)</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>bad time limit &apos;%1&apos; (seconds, more than 0)</source>
        <translation>délai « %1 » incorrect (en secondes, plus de 0)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>unknown legacy encoding &apos;%1&apos; (%2)</source>
        <translation>ancien codage « %1 » inconnu (%2)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>unknown thread count &apos;%1&apos; (1, 2, 4, 8 or auto)</source>
        <translation>nombre de fils d’exécution « %1 » inconnu (1, 2, 4, 8 ou auto)</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>the engine cannot read this file</source>
        <translation>le moteur ne peut pas lire ce fichier</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>its metadata could not be removed (%1); the file is unchanged</source>
        <translation>ses métadonnées n’ont pas pu être supprimées (%1) ; le fichier est inchangé</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>not an image the engine can rewrite</source>
        <translation>ce n’est pas une image que le moteur sait réécrire</translation>
    </message>
    <message>
        <location line="+176"/>
        <source>%1: cannot be written (%2)</source>
        <translation>%1 : écriture impossible (%2)</translation>
    </message>
    <message>
        <source>its metadata could not be removed; the file is unchanged</source>
        <translation type="vanished">ses métadonnées n’ont pas pu être supprimées ; le fichier est inchangé</translation>
    </message>
    <message>
        <location line="-140"/>
        <location line="+58"/>
        <source>no engine can read this file</source>
        <translation>aucun moteur ne peut lire ce fichier</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>its covers could not be written</source>
        <translation>ses pochettes n’ont pas pu être écrites</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>its previews could not be written</source>
        <translation>ses aperçus n’ont pas pu être écrits</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>its attachments could not be written</source>
        <translation>ses pièces jointes n’ont pas pu être écrites</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>the export files could not be written</source>
        <translation>les fichiers d’exportation n’ont pas pu être écrits</translation>
    </message>
    <message>
        <location line="-78"/>
        <location line="+88"/>
        <source>the %1 export could not be produced</source>
        <translation>l’exportation %1 n’a pas pu être produite</translation>
    </message>
    <message>
        <source>%1: cannot be written</source>
        <translation type="vanished">%1 : impossible d’écrire le fichier</translation>
    </message>
</context>
<context>
    <name>ComparisonController</name>
    <message>
        <location filename="../app/comparison/ComparisonController.cpp" line="+30"/>
        <source>Highlight differences</source>
        <translation>Mettre en évidence les différences</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Differences only</source>
        <translation>Différences seulement</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Fading of equal rows</source>
        <translation>Atténuation des lignes identiques</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Comparison</source>
        <translation>Comparaison</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The listed files side by side, one column each</source>
        <translation>Les fichiers de la liste côte à côte, une colonne pour chacun</translation>
    </message>
</context>
<context>
    <name>ComparisonExportWinController</name>
    <message>
        <location filename="../app/comparison/ComparisonExportWinController.cpp" line="+21"/>
        <location line="+44"/>
        <location line="+13"/>
        <source>Export Comparison</source>
        <translation>Exporter la comparaison</translation>
    </message>
    <message>
        <location line="-49"/>
        <source>Format:</source>
        <translation>Format :</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>HTML (*.html)</source>
        <translation>HTML (*.html)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The comparison could not be written to “%1”.</source>
        <translation>La comparaison n’a pas pu être écrite dans « %1 ».</translation>
    </message>
</context>
<context>
    <name>CopyCommand</name>
    <message>
        <location filename="../app/panes/CopyCommand.cpp" line="+9"/>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
</context>
<context>
    <name>DataCacher</name>
    <message>
        <location filename="../pipeline/DataCacher.cpp" line="+23"/>
        <source>a named pipe (FIFO), not a regular file</source>
        <translation>un tube nommé (FIFO), pas un fichier ordinaire</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>a socket, not a regular file</source>
        <translation>une socket, pas un fichier ordinaire</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>a device, not a regular file</source>
        <translation>un périphérique, pas un fichier ordinaire</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>a folder, not a file</source>
        <translation>un dossier, pas un fichier</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>not a regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
</context>
<context>
    <name>DebugActions</name>
    <message>
        <location filename="../app/debug/DebugActions.cpp" line="+44"/>
        <source>MediaInfo Complete Report</source>
        <translation>Rapport complet de MediaInfo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MediaInfo Trace</source>
        <translation>Trace de MediaInfo</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+141"/>
        <source>Exiv2 Listing</source>
        <translation>Liste d’Exiv2</translation>
    </message>
    <message>
        <location line="-140"/>
        <source>Exiv2 Structure</source>
        <translation>Structure selon Exiv2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>XMP Packet</source>
        <translation>Paquet XMP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ExifTool Output</source>
        <translation>Sortie d’ExifTool</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>System Image Decoder Properties</source>
        <translation>Propriétés selon le décodeur d’images du système</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MP4 Metadata</source>
        <translation>Métadonnées MP4</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>MediaInfo Report in the Custom Tab</source>
        <translation>Rapport de MediaInfo dans l’onglet Personnalisé</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MediaInfo Complete Report in the Custom Tab</source>
        <translation>Rapport complet de MediaInfo dans l’onglet Personnalisé</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ExifTool Output in the Custom Tab</source>
        <translation>Sortie d’ExifTool dans l’onglet Personnalisé</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>XMP Packet in the Custom Tab</source>
        <translation>Paquet XMP dans l’onglet Personnalisé</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+98"/>
        <source>MediaInfo Parameter List</source>
        <translation>Liste des paramètres de MediaInfo</translation>
    </message>
    <message>
        <location line="-96"/>
        <source>Exiv2 Listing of Another File…</source>
        <translation>Liste d’Exiv2 pour un autre fichier…</translation>
    </message>
    <message>
        <location line="+108"/>
        <source>Exiv2 Listing of Another File</source>
        <translation>Liste d’Exiv2 pour un autre fichier</translation>
    </message>
</context>
<context>
    <name>DumpWindow</name>
    <message>
        <location filename="../app/debug/DumpWindow.cpp" line="+12"/>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Working…</source>
        <translation>En cours…</translation>
    </message>
</context>
<context>
    <name>ExportSheet</name>
    <message>
        <location filename="../app/exportsheet/ExportSheet.cpp" line="+56"/>
        <location line="+136"/>
        <location filename="../app/exportsheet/PanelDestinationChooser.cpp" line="+34"/>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <location line="-130"/>
        <source>Export the analysis of “%1”</source>
        <translation>Exporter l’analyse de « %1 »</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Export the analysis of %n files</source>
        <translation>
            <numerusform>Exporter l’analyse de %n fichier</numerusform>
            <numerusform>Exporter l’analyse de %n fichiers</numerusform>
        </translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Format:</source>
        <translation>Format :</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>One file for all results</source>
        <translation>Un seul fichier pour tous les résultats</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>One file per result</source>
        <translation>Un fichier par résultat</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Files:</source>
        <translation>Fichiers :</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Leave out private file information</source>
        <translation>Omettre les informations privées des fichiers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file&apos;s location, dates, comments, tags and origin are not written.</source>
        <translation>L’emplacement, les dates, les commentaires, les étiquettes et l’origine des fichiers ne sont pas écrits.</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message numerus="yes">
        <location line="+49"/>
        <source>%n export file(s) could not be written.</source>
        <translation>
            <numerusform>%n fichier d’exportation n’a pas pu être écrit.</numerusform>
            <numerusform>%n fichiers d’exportation n’ont pas pu être écrits.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The export file could not be written.</source>
        <translation>Le fichier d’exportation n’a pas pu être écrit.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Check that the folder is writable and that the disk has room, then export these again.</source>
        <translation>Vérifiez que le dossier est accessible en écriture et que le disque a de la place, puis exportez-les de nouveau.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Veltrix could not write “%1”. Check that the folder exists and is writable and that the disk has room, then export again.</source>
        <translation>Veltrix n’a pas pu écrire « %1 ». Vérifiez que le dossier existe et est accessible en écriture et que le disque a de la place, puis exportez de nouveau.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The content of the export could not be produced.</source>
        <translation>Le contenu de l’exportation n’a pas pu être produit.</translation>
    </message>
</context>
<context>
    <name>ExtendedOutline</name>
    <message>
        <location filename="../app/panes/ExtendedOutline.cpp" line="+291"/>
        <source>Show as Column in Sheet</source>
        <translation>Afficher comme colonne du tableau</translation>
    </message>
</context>
<context>
    <name>ExtractionCommands</name>
    <message>
        <location filename="../app/extraction/ExtractionCommands.cpp" line="+59"/>
        <source>No temporary folder could be made for the pictures of “%1”.</source>
        <translation>Aucun dossier temporaire n’a pu être créé pour les images de « %1 ».</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>“%1” holds no previews.</source>
        <translation>« %1 » ne contient aucun aperçu.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” holds no covers or thumbnails.</source>
        <translation>« %1 » ne contient ni pochette ni vignette.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The pictures of “%1” could not be read.</source>
        <translation>Les images de « %1 » n’ont pas pu être lues.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Choose a folder for the attachments</source>
        <translation>Choisissez un dossier pour les pièces jointes</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>“%1” has no attachments.</source>
        <translation>« %1 » n’a aucune pièce jointe.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The attachments of “%1” could not be read.</source>
        <translation>Les pièces jointes de « %1 » n’ont pas pu être lues.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ExifTool gave no readable answer for the file.</source>
        <translation>ExifTool n’a donné aucune réponse lisible pour le fichier.</translation>
    </message>
</context>
<context>
    <name>FileTimeline</name>
    <message>
        <location filename="../engines/timeline/StreamTimeline.cpp" line="+47"/>
        <source>video</source>
        <translation>vidéo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>audio</source>
        <translation>audio</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>subtitle</source>
        <translation>sous-titres</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>data</source>
        <translation>données</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>other</source>
        <translation>autre</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 kb/s</source>
        <translation>%1 kb/s</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Stream %1: %2%3</source>
        <translation>Flux %1 : %2%3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Duration: %1</source>
        <translation>Durée : %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Packets: %1, bytes: %2, key frames: %3</source>
        <translation>Paquets : %1, octets : %2, images clés : %3</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Key-frame interval: min %1, mean %2, max %3 frames</source>
        <translation>Intervalle entre images clés : min %1, moyenne %2, max %3 images</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Key-frame interval: min %1, mean %2, max %3</source>
        <translation>Intervalle entre images clés : min %1, moyenne %2, max %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Key-frame interval: fewer than two key frames</source>
        <translation>Intervalle entre images clés : moins de deux images clés</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bit rate: mean %1, peak %2 (second %3)</source>
        <translation>Débit : moyen %1, de pointe %2 (seconde %3)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Frame types: I %1, P %2, B %3, other %4</source>
        <translation>Types d’images : I %1, P %2, B %3, autres %4</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Frame types: not reported for this codec</source>
        <translation>Types d’images : non indiqués pour ce codec</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Packets without timestamp: %1</source>
        <translation>Paquets sans horodatage : %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reading stopped early: %1</source>
        <translation>Lecture arrêtée avant la fin : %1</translation>
    </message>
</context>
<context>
    <name>FilelistFilterRule</name>
    <message>
        <location filename="../pipeline/FilelistFilterRules.cpp" line="+87"/>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>File Type</source>
        <translation>Type de fichier</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Parameter Name</source>
        <translation>Nom du paramètre</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Parameter Value</source>
        <translation>Valeur du paramètre</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>is</source>
        <translation>est</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>is not</source>
        <translation>n’est pas</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>contains</source>
        <translation>contient</translation>
    </message>
</context>
<context>
    <name>FilelistFilterRules</name>
    <message>
        <location line="+31"/>
        <source>Any</source>
        <translation>Au moins une</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
</context>
<context>
    <name>FilelistModel</name>
    <message>
        <location filename="../app/FilelistModel.cpp" line="+209"/>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
</context>
<context>
    <name>FilelistTable</name>
    <message>
        <location filename="../app/FilelistTable.cpp" line="+271"/>
        <source>Remove</source>
        <translation>Retirer de la liste</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show in File Manager</source>
        <translation>Afficher dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Quick Look</source>
        <translation>Coup d’œil</translation>
    </message>
</context>
<context>
    <name>FilterRuleEditor</name>
    <message>
        <location filename="../app/rules/FilterRuleEditor.cpp" line="+134"/>
        <source>of the following that match</source>
        <translation>des règles suivantes correspondent</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>No rules: every file is shown.</source>
        <translation>Aucune règle : tous les fichiers sont affichés.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Add Rule</source>
        <translation>Ajouter une règle</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
</context>
<context>
    <name>FilterRuleRow</name>
    <message>
        <location line="-110"/>
        <source>text</source>
        <translation>texte</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Remove this rule</source>
        <translation>Supprimer cette règle</translation>
    </message>
</context>
<context>
    <name>HelperAnalysisSeam</name>
    <message>
        <location filename="../pipeline/analyzer/HelperAnalysisSeam.cpp" line="+28"/>
        <source>the image engine</source>
        <translation>le moteur d’images</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the media engine</source>
        <translation>le moteur multimédia</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>reading the file</source>
        <translation>la lecture du fichier</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the timeline engine</source>
        <translation>le moteur de chronologie</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the video decoder</source>
        <translation>le décodeur vidéo</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the analyzer</source>
        <translation>l’analyseur</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>reading the file stopped making progress</source>
        <translation>la lecture du fichier ne progresse plus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 stopped responding</source>
        <translation>%1 ne répond plus</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 stopped making progress</source>
        <translation>%1 ne progresse plus</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 crashed</source>
        <translation>%1 a planté</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the analyzer crashed (signal %1)</source>
        <translation>l’analyseur a planté (signal %1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the analyzer ended unexpectedly (exit status %1)</source>
        <translation>l’analyseur s’est arrêté de façon inattendue (code de sortie %1)</translation>
    </message>
</context>
<context>
    <name>LegacyText</name>
    <message>
        <location filename="../engines/image/LegacyText.cpp" line="+16"/>
        <source>Western (Windows-1252)</source>
        <translation>Occidental (Windows-1252)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Western (ISO Latin-1)</source>
        <translation>Occidental (ISO Latin-1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Western (Mac Roman)</source>
        <translation>Occidental (Mac Roman)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Central European (ISO Latin-2)</source>
        <translation>Europe centrale (ISO Latin-2)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Central European (Windows-1250)</source>
        <translation>Europe centrale (Windows-1250)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cyrillic (Windows-1251)</source>
        <translation>Cyrillique (Windows-1251)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cyrillic (KOI8-R)</source>
        <translation>Cyrillique (KOI8-R)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Japanese (Shift JIS)</source>
        <translation>Japonais (Shift JIS)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chinese Simplified (GB 18030)</source>
        <translation>Chinois simplifié (GB 18030)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chinese Traditional (Big5)</source>
        <translation>Chinois traditionnel (Big5)</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <location filename="../app/MainView.cpp" line="+169"/>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop listing the files of the folders (Esc)</source>
        <translation>Arrêter de lister les fichiers des dossiers (Échap)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop listing files</source>
        <translation>Arrêter de lister les fichiers</translation>
    </message>
    <message>
        <location line="+282"/>
        <source>Can not process the file</source>
        <translation>Impossible de traiter le fichier</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no engine can read this file</source>
        <translation>aucun moteur ne peut lire ce fichier</translation>
    </message>
    <message>
        <location line="+129"/>
        <source>Image Size:</source>
        <translation>Taille de l’image :</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Duration:</source>
        <translation>Durée :</translation>
    </message>
    <message numerus="yes">
        <location line="+238"/>
        <source>Listing files… %n found</source>
        <translation>
            <numerusform>Listage des fichiers… %n trouvé</numerusform>
            <numerusform>Listage des fichiers… %n trouvés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+12"/>
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n file(s) (of %1 total)</source>
        <translation>
            <numerusform>%n fichier (sur %1 au total)</numerusform>
            <numerusform>%n fichiers (sur %1 au total)</numerusform>
        </translation>
    </message>
    <message>
        <location line="+22"/>
        <source>%1 in %2</source>
        <translation>%1 dans %2</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 of %2 processed</source>
        <translation>%1 sur %2 traités</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../app/resources/MainWindow.ui"/>
        <source>Veltrix</source>
        <translation>Veltrix</translation>
    </message>
    <message>
        <location/>
        <source>Filter by file name</source>
        <translation>Filtrer par nom de fichier</translation>
    </message>
    <message>
        <location/>
        <source>Hide files of unknown type</source>
        <translation>Masquer les fichiers de type inconnu</translation>
    </message>
    <message>
        <location/>
        <source>Hide Unknown</source>
        <translation>Masquer les inconnus</translation>
    </message>
    <message>
        <location/>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <location/>
        <source>Extended</source>
        <translation>Étendu</translation>
    </message>
    <message>
        <location/>
        <source>Find in parameters</source>
        <translation>Chercher dans les paramètres</translation>
    </message>
    <message>
        <location/>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <location/>
        <source>Comparison</source>
        <translation>Comparaison</translation>
    </message>
    <message>
        <location/>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <location/>
        <source>Toolbar</source>
        <translation>Barre d’outils</translation>
    </message>
    <message>
        <location/>
        <source>Sheet</source>
        <translation>Tableau</translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message>
        <location filename="../app/MainWindowController.cpp" line="+260"/>
        <source>Sidebar</source>
        <translation>Barre latérale</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show or hide the file list</source>
        <translation>Afficher ou masquer la liste des fichiers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+96"/>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <location line="-96"/>
        <location line="+99"/>
        <source>Extended</source>
        <translation>Étendu</translation>
    </message>
    <message>
        <location line="-99"/>
        <location line="+102"/>
        <source>Comparison</source>
        <translation>Comparaison</translation>
    </message>
    <message>
        <location line="-96"/>
        <source>Gen</source>
        <translation>Gén</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ext</source>
        <translation>Ét</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cmp</source>
        <translation>Cmp</translation>
    </message>
    <message>
        <location line="-107"/>
        <location line="+115"/>
        <location line="+7"/>
        <source>Search in results</source>
        <translation>Chercher dans les résultats</translation>
    </message>
    <message>
        <location line="-126"/>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The files of the window; select one to see its analysis</source>
        <translation>Les fichiers de la fenêtre ; sélectionnez-en un pour voir son analyse</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Filter by file name</source>
        <translation>Filtrer par nom de fichier</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lists only the files whose name contains the text</source>
        <translation>Ne liste que les fichiers dont le nom contient le texte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lists only the files whose analysis contains the text</source>
        <translation>Ne liste que les fichiers dont l’analyse contient le texte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide Unknown</source>
        <translation>Masquer les inconnus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leaves files of no known kind out of the list</source>
        <translation>Exclut de la liste les fichiers de type inconnu</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Analysis progress</source>
        <translation>Progression de l’analyse</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Files analysed so far</source>
        <translation>Fichiers analysés jusqu’ici</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Analysing</source>
        <translation>Analyse en cours</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The shown file is being analysed</source>
        <translation>Le fichier affiché est en cours d’analyse</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Views</source>
        <translation>Vues</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>General, Extended, Comparison and Custom views of the files</source>
        <translation>Les vues Général, Étendu, Comparaison et Personnalisé des fichiers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cover</source>
        <translation>Pochette</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The file&apos;s cover, thumbnail or icon</source>
        <translation>La pochette, la vignette ou l’icône du fichier</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Streams</source>
        <translation>Flux</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>One line per stream; double-click a line to see its parameters</source>
        <translation>Une ligne par flux ; double-cliquez sur une ligne pour voir ses paramètres</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parameters</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Every parameter of the file, grouped</source>
        <translation>Tous les paramètres du fichier, groupés</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find in parameters</source>
        <translation>Chercher dans les paramètres</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Shows only the parameters that contain the text</source>
        <translation>N’affiche que les paramètres qui contiennent le texte</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Closes the search in parameters</source>
        <translation>Ferme la recherche dans les paramètres</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The text of the last debug report</source>
        <translation>Le texte du dernier rapport de débogage</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toolbar</source>
        <translation>Barre d’outils</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The window&apos;s main commands</source>
        <translation>Les commandes principales de la fenêtre</translation>
    </message>
    <message>
        <location line="+86"/>
        <location line="+105"/>
        <source>Sheet</source>
        <translation>Tableau</translation>
    </message>
    <message>
        <location line="-99"/>
        <source>Sht</source>
        <translation>Tab</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Window</source>
        <translation>Nouvelle fenêtre</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Open…</source>
        <translation>Ouvrir…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open in New Window…</source>
        <translation>Ouvrir dans une nouvelle fenêtre…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Add Files…</source>
        <translation>Ajouter des fichiers…</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+299"/>
        <source>Open Folder…</source>
        <translation>Ouvrir un dossier…</translation>
    </message>
    <message>
        <location line="-298"/>
        <source>Add Folder…</source>
        <translation>Ajouter un dossier…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Recent</source>
        <translation>Ouvrir un fichier récent</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../app/MainWindowController_commands.cpp" line="+103"/>
        <source>Open With</source>
        <translation>Ouvrir avec</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save Project As…</source>
        <translation>Enregistrer le projet sous…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Page Setup…</source>
        <translation>Mise en page…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close Window</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Copy General Info</source>
        <translation>Copier les informations générales</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Find in Parameters</source>
        <translation>Chercher dans les paramètres</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Search in Results</source>
        <translation>Chercher dans les résultats</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+96"/>
        <source>Hide Sidebar</source>
        <translation>Masquer la barre latérale</translation>
    </message>
    <message>
        <location line="-94"/>
        <location line="+98"/>
        <source>Quick Look</source>
        <translation>Coup d’œil</translation>
    </message>
    <message>
        <location line="-96"/>
        <source>File List Filter…</source>
        <translation>Filtre de la liste des fichiers…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wrap Long Lines</source>
        <translation>Renvoyer les longues lignes à la ligne</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Truncate Long Lines</source>
        <translation>Tronquer les longues lignes</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Hide Unknown Files</source>
        <translation>Masquer les fichiers inconnus</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show Unknown Files</source>
        <translation>Afficher les fichiers inconnus</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reprocess Current File</source>
        <translation>Analyser de nouveau le fichier actuel</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Compare in Window</source>
        <translation>Comparer dans la fenêtre</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Compare Extended in Window</source>
        <translation>Comparer les paramètres étendus dans la fenêtre</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Extract Previews and Cover</source>
        <translation>Extraire les aperçus et la pochette</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Extract Attachments…</source>
        <translation>Extraire les pièces jointes…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Remove Image Metadata…</source>
        <translation>Supprimer les métadonnées des images…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Remove Location Info…</source>
        <translation>Supprimer la localisation…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Preferences…</source>
        <translation>Préférences…</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&amp;Debug</source>
        <translation>&amp;Débogage</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Help</source>
        <translation>Aid&amp;e</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>About Veltrix</source>
        <translation>À propos de Veltrix</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Acknowledgments</source>
        <translation>Remerciements</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Show Sidebar</source>
        <translation>Afficher la barre latérale</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Close Quick Look</source>
        <translation>Fermer le coup d’œil</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Open Folder</source>
        <translation>Ouvrir un dossier</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Add Folder</source>
        <translation>Ajouter un dossier</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>No Recent Items</source>
        <translation>Aucun élément récent</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear Menu</source>
        <translation>Effacer le menu</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Open files or folders</source>
        <translation>Ouvrir des fichiers ou des dossiers</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Drop files or folders here</source>
        <translation>Déposez des fichiers ou des dossiers ici</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Open Files…</source>
        <translation>Ouvrir des fichiers…</translation>
    </message>
    <message>
        <location line="-83"/>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Add Files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <location filename="../app/MainWindowController_commands.cpp" line="-44"/>
        <source>Filter</source>
        <translation>Filtrer</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Narrow the file list by rules</source>
        <translation>Restreindre la liste des fichiers par des règles</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Exchange Views</source>
        <translation>Échanger les vues</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The file could not be opened with %1.</source>
        <translation>Le fichier n’a pas pu être ouvert avec %1.</translation>
    </message>
    <message>
        <location line="+130"/>
        <source>Save Project</source>
        <translation>Enregistrer le projet</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Veltrix Projects (*.%1)</source>
        <translation>Projets Veltrix (*.%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Untitled.%1</source>
        <translation>Sans titre.%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The project could not be saved.</source>
        <translation>Le projet n’a pas pu être enregistré.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The project could not be opened.</source>
        <translation>Le projet n’a pas pu être ouvert.</translation>
    </message>
    <message numerus="yes">
        <location line="+14"/>
        <source>%n file(s) of the project no longer exist.</source>
        <translation>
            <numerusform>%n fichier du projet n’existe plus.</numerusform>
            <numerusform>%n fichiers du projet n’existent plus.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MetadataRemovalSheet</name>
    <message>
        <location filename="../app/removal/MetadataRemovalSheet.cpp" line="+22"/>
        <source>1 file</source>
        <translation>1 fichier</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation type="vanished">
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n files</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Remove Location Info</source>
        <translation>Supprimer la localisation</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Remove Metadata</source>
        <translation>Supprimer les métadonnées</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The position (GPS) is removed from the images.</source>
        <translation>La position (GPS) est supprimée des images.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose the metadata to remove from the images:</source>
        <translation>Choisissez les métadonnées à supprimer des images :</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Exif: camera, capture settings, dates, author</source>
        <translation>Exif : appareil, réglages de prise de vue, dates, auteur</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GPS: the position, in Exif and XMP</source>
        <translation>GPS : la position, en Exif et en XMP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maker notes (kept in camera raw files)</source>
        <translation>Notes du fabricant (conservées dans les fichiers bruts)</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Remove…</source>
        <translation>Supprimer…</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The files were analysed again. Under each file are the parameters it no longer has.</source>
        <translation>Les fichiers ont été analysés de nouveau. Sous chaque fichier figurent les paramètres qu’il n’a plus.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>File or parameter</source>
        <translation>Fichier ou paramètre</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Result or former value</source>
        <translation>Résultat ou ancienne valeur</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>None of the files is an image whose metadata can be removed.</source>
        <translation>Aucun des fichiers n’est une image dont les métadonnées peuvent être supprimées.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 will be rewritten in place.</source>
        <translation>%1 sera réécrit sur place.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Rewrite %1?</source>
        <translation>Réécrire %1 ?</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The chosen metadata is removed from %1 in place. This cannot be undone.</source>
        <translation>Les métadonnées choisies sont supprimées de %1 sur place. Cette opération est irréversible.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Stopping after the current file…</source>
        <translation>Arrêt après le fichier en cours…</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Rewriting “%1” (%2 of %3)</source>
        <translation>Réécriture de « %1 » (%2 sur %3)</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 not rewritten.</source>
        <translation>%1 non réécrit.</translation>
    </message>
</context>
<context>
    <name>OpenWithMenuHelper</name>
    <message>
        <location filename="../app/openwith/OpenWithMenuHelper.cpp" line="+103"/>
        <source>&lt;None&gt;</source>
        <translation>&lt;Aucune&gt;</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>%1 (default)</source>
        <translation>%1 (par défaut)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Other…</source>
        <translation>Autre…</translation>
    </message>
</context>
<context>
    <name>PanelDestinationChooser</name>
    <message>
        <location filename="../app/exportsheet/PanelDestinationChooser.cpp" line="+12"/>
        <source>Select folder to save the files</source>
        <translation>Choisissez le dossier où enregistrer les fichiers</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select</source>
        <translation>Choisir</translation>
    </message>
</context>
<context>
    <name>ParameterTreeModel</name>
    <message>
        <location filename="../app/panes/ParameterTreeModel.cpp" line="+162"/>
        <source>%1

Read from the file as %2</source>
        <translation>%1

Lu dans le fichier avec le codage %2</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Parameter</source>
        <translation>Paramètre</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <location filename="../app/resources/Preferences.ui"/>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <location/>
        <source>Windows</source>
        <translation>Fenêtres</translation>
    </message>
    <message>
        <location/>
        <source>Quit when the last window closes</source>
        <translation>Quitter à la fermeture de la dernière fenêtre</translation>
    </message>
    <message>
        <location/>
        <source>Hide files of no media kind in new windows</source>
        <translation>Masquer les fichiers non multimédias dans les nouvelles fenêtres</translation>
    </message>
    <message>
        <location/>
        <source>Wrap long values</source>
        <translation>Renvoyer les longues valeurs à la ligne</translation>
    </message>
    <message>
        <location/>
        <source>Align parameter names to the right</source>
        <translation>Aligner les noms des paramètres à droite</translation>
    </message>
    <message>
        <location/>
        <source>New windows open on:</source>
        <translation>Les nouvelles fenêtres s’ouvrent sur :</translation>
    </message>
    <message>
        <location/>
        <source>The tab used last</source>
        <translation>Le dernier onglet utilisé</translation>
    </message>
    <message>
        <location/>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <location/>
        <source>Extended</source>
        <translation>Étendu</translation>
    </message>
    <message>
        <location/>
        <source>Comparison</source>
        <translation>Comparaison</translation>
    </message>
    <message>
        <location/>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <location/>
        <source>File list:</source>
        <translation>Liste des fichiers :</translation>
    </message>
    <message>
        <location/>
        <source>On the left</source>
        <translation>À gauche</translation>
    </message>
    <message>
        <location/>
        <source>On the right</source>
        <translation>À droite</translation>
    </message>
    <message>
        <location/>
        <source>Summary font size:</source>
        <translation>Taille de police du résumé :</translation>
    </message>
    <message>
        <location/>
        <source> pt</source>
        <translation> pt</translation>
    </message>
    <message>
        <location/>
        <source>Files in a comparison:</source>
        <translation>Fichiers dans une comparaison :</translation>
    </message>
    <message>
        <location/>
        <source> at most</source>
        <translation> au plus</translation>
    </message>
    <message>
        <location/>
        <source>Fading of equal rows:</source>
        <translation>Atténuation des lignes identiques :</translation>
    </message>
    <message>
        <location/>
        <source>Analysis</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <location/>
        <source>Sizes in decimal units (kB, MB, GB)</source>
        <translation>Tailles en unités décimales (ko, Mo, Go)</translation>
    </message>
    <message>
        <location/>
        <source>Thumbnails from the full pictures (slower, sharper)</source>
        <translation>Vignettes tirées des images complètes (plus lent, plus net)</translation>
    </message>
    <message>
        <location/>
        <source>List other tracks in the summary</source>
        <translation>Lister les autres pistes dans le résumé</translation>
    </message>
    <message>
        <location/>
        <source>Compute MD5 and SHA-1 digests</source>
        <translation>Calculer les empreintes MD5 et SHA-1</translation>
    </message>
    <message>
        <location/>
        <source>Read extended attributes (comment, tags, origin)</source>
        <translation>Lire les attributs étendus (commentaire, étiquettes, origine)</translation>
    </message>
    <message>
        <location/>
        <source>Engine for media files:</source>
        <translation>Moteur pour les fichiers multimédias :</translation>
    </message>
    <message>
        <location/>
        <source>MediaInfo</source>
        <translation>MediaInfo</translation>
    </message>
    <message>
        <location/>
        <source>ExifTool</source>
        <translation>ExifTool</translation>
    </message>
    <message>
        <location/>
        <source>Files analysed at once:</source>
        <translation>Fichiers analysés à la fois :</translation>
    </message>
    <message>
        <location/>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <location/>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <location/>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <location/>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <location/>
        <source>One per processor</source>
        <translation>Un par processeur</translation>
    </message>
    <message>
        <location/>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <location/>
        <source>Show the Debug menu</source>
        <translation>Afficher le menu Débogage</translation>
    </message>
    <message>
        <location/>
        <source>Show the experimental preferences</source>
        <translation>Afficher les préférences expérimentales</translation>
    </message>
    <message>
        <location/>
        <source>Diagnostics</source>
        <translation>Diagnostic</translation>
    </message>
    <message>
        <location/>
        <source>Log the background processing of files</source>
        <translation>Journaliser le traitement des fichiers en arrière-plan</translation>
    </message>
    <message>
        <location/>
        <source>Analyse files in the application itself (a file that crashes an engine then ends Veltrix)</source>
        <translation>Analyser les fichiers dans l’application même (un fichier qui fait planter un moteur arrête alors Veltrix)</translation>
    </message>
    <message>
        <location/>
        <source>Give up on a file when an engine makes no progress for:</source>
        <translation>Abandonner un fichier quand un moteur ne progresse plus pendant :</translation>
    </message>
    <message>
        <location/>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <location/>
        <source>Engines</source>
        <translation>Moteurs</translation>
    </message>
    <message>
        <location/>
        <source>Panes</source>
        <translation>Panneaux</translation>
    </message>
    <message>
        <location/>
        <source>Experimental</source>
        <translation>Expérimental</translation>
    </message>
    <message>
        <location/>
        <source>Text in older photo metadata:</source>
        <translation>Texte des anciennes métadonnées photo :</translation>
    </message>
    <message>
        <location/>
        <source>How IPTC and Exif text that is not Unicode and does not name its encoding is read</source>
        <translation>Comment est lu le texte IPTC et Exif qui n’est pas en Unicode et n’indique pas son codage</translation>
    </message>
    <message>
        <location/>
        <source>Once an engine has read the whole file, give up after it makes no progress for:</source>
        <translation>Quand un moteur a lu tout le fichier, l’abandonner s’il ne progresse plus pendant :</translation>
    </message>
    <message>
        <location/>
        <source>Save video pictures in the shared thumbnail cache</source>
        <translation>Enregistrer les images des vidéos dans le cache de vignettes partagé</translation>
    </message>
</context>
<context>
    <name>PreviewPanel</name>
    <message>
        <location filename="../app/preview/PreviewPanel.cpp" line="+22"/>
        <source>Quick Look</source>
        <translation>Coup d’œil</translation>
    </message>
    <message>
        <location line="+82"/>
        <source>Loading…</source>
        <translation>Chargement…</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>No file selected</source>
        <translation>Aucun fichier sélectionné</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>, embedded picture</source>
        <translation>, image intégrée</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <location filename="../cli/main.cpp" line="-615"/>
        <source>Displays help on commandline options.</source>
        <translation>Afficher l’aide sur les options de la ligne de commande.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Displays help including Qt specific options.</source>
        <translation>Afficher l’aide, y compris les options propres à Qt.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Displays version information.</source>
        <translation>Afficher les informations de version.</translation>
    </message>
</context>
<context>
    <name>QuickInfoView</name>
    <message>
        <location filename="../app/panes/QuickInfoView.cpp" line="+24"/>
        <source>Show or hide the section</source>
        <translation>Afficher ou masquer la section</translation>
    </message>
</context>
<context>
    <name>SheetColumns</name>
    <message>
        <location filename="../export/SheetColumn.cpp" line="+109"/>
        <location line="+6"/>
        <source>the column &apos;%1&apos; ends with a lone backslash</source>
        <translation>la colonne « %1 » se termine par une barre oblique inverse isolée</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>the column &apos;%1&apos; has no colon between group and label</source>
        <translation>la colonne « %1 » n’a pas de deux-points entre le groupe et le nom</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>the column &apos;%1&apos; names no group</source>
        <translation>la colonne « %1 » n’indique aucun groupe</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the column &apos;%1&apos; names no label</source>
        <translation>la colonne « %1 » n’indique aucun nom</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>the column list is empty</source>
        <translation>la liste des colonnes est vide</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>column %1 of the list is empty</source>
        <translation>la colonne %1 de la liste est vide</translation>
    </message>
</context>
<context>
    <name>SheetController</name>
    <message>
        <location filename="../app/sheet/SheetController.cpp" line="+52"/>
        <source>Columns</source>
        <translation>Colonnes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose the parameters shown as columns</source>
        <translation>Choisir les paramètres affichés en colonnes</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Find a parameter</source>
        <translation>Chercher un paramètre</translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+255"/>
        <source>Restore Default Columns</source>
        <translation>Rétablir les colonnes par défaut</translation>
    </message>
    <message>
        <location line="-236"/>
        <source>Mark Differences</source>
        <translation>Marquer les différences</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mark the cells that differ from their column&apos;s most common value</source>
        <translation>Marquer les cellules qui diffèrent de la valeur la plus courante de leur colonne</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Export as CSV…</source>
        <translation>Exporter en CSV…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Export as HTML…</source>
        <translation>Exporter en HTML…</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Without Private Information</source>
        <translation>Sans les informations privées</translation>
    </message>
    <message>
        <location line="+54"/>
        <location line="+219"/>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <location line="-64"/>
        <source>Sort Ascending</source>
        <translation>Tri croissant</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sort Descending</source>
        <translation>Tri décroissant</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Remove Column</source>
        <translation>Retirer la colonne</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Keep List Order</source>
        <translation>Conserver l’ordre de la liste</translation>
    </message>
    <message numerus="yes">
        <location line="+80"/>
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+23"/>
        <source>Export Sheet</source>
        <translation>Exporter le tableau</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>HTML files (*.html)</source>
        <translation>Fichiers HTML (*.html)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Veltrix Sheet</source>
        <translation>Tableau Veltrix</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The sheet could not be written to “%1”: %2</source>
        <translation>Le tableau n’a pas pu être écrit dans « %1 » : %2</translation>
    </message>
</context>
<context>
    <name>TimelineChart</name>
    <message>
        <location filename="../app/timeline/TimelineChart.cpp" line="+23"/>
        <source>%1 Mb/s</source>
        <translation>%1 Mb/s</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 kb/s</source>
        <translation>%1 kb/s</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 b/s</source>
        <translation>%1 b/s</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>video</source>
        <translation>vidéo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>audio</source>
        <translation>audio</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>subtitles</source>
        <translation>sous-titres</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>data</source>
        <translation>données</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>other</source>
        <translation>autre</translation>
    </message>
    <message>
        <location line="+157"/>
        <source>Second %1 (%2 to %3)</source>
        <translation>Seconde %1 (de %2 à %3)</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>Stream %1 (%2): %3, %n packet(s)</source>
        <translation>
            <numerusform>Flux %1 (%2) : %3, %n paquet</numerusform>
            <numerusform>Flux %1 (%2) : %3, %n paquets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>, %n key frame(s)</source>
        <translation>
            <numerusform>, %n image clé</numerusform>
            <numerusform>, %n images clés</numerusform>
        </translation>
    </message>
    <message>
        <location line="+19"/>
        <source>No timeline</source>
        <translation>Aucune chronologie</translation>
    </message>
</context>
<context>
    <name>TimelinePane</name>
    <message>
        <location filename="../app/timeline/TimelinePane.cpp" line="+39"/>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Subtitles</source>
        <translation>Sous-titres</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Data</source>
        <translation>Données</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Other</source>
        <translation>Autre</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 kb/s</source>
        <translation>%1 kb/s</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Timeline</source>
        <translation>Chronologie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bytes per second, key frames and frame types of the selected file&apos;s streams</source>
        <translation>Octets par seconde, images clés et types d’images des flux du fichier sélectionné</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Timeline reading progress</source>
        <translation>Progression de la lecture de la chronologie</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+267"/>
        <source>Read Again</source>
        <translation>Relire</translation>
    </message>
    <message>
        <location line="-266"/>
        <source>Read the file&apos;s packets again</source>
        <translation>Relire les paquets du fichier</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+1"/>
        <source>Streams drawn</source>
        <translation>Flux dessinés</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>−</source>
        <translation>−</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zoom out on the time axis</source>
        <translation>Dézoomer sur l’axe du temps</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zoom in on the time axis (or turn the wheel over the chart)</source>
        <translation>Zoomer sur l’axe du temps (ou tourner la molette sur le graphique)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fit</source>
        <translation>Ajuster</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show the whole duration</source>
        <translation>Afficher toute la durée</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zoom out</source>
        <translation>Dézoomer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom in</source>
        <translation>Zoomer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy CSV</source>
        <translation>Copier en CSV</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy bytes, packets and key frames per stream and second as CSV</source>
        <translation>Copier en CSV les octets, les paquets et les images clés par flux et par seconde</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save Picture…</source>
        <translation>Enregistrer l’image…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save the chart as a PNG or SVG picture</source>
        <translation>Enregistrer le graphique en image PNG ou SVG</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Timeline chart</source>
        <translation>Graphique de la chronologie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bytes per second of each stream, key frames marked on the time axis</source>
        <translation>Octets par seconde de chaque flux, images clés marquées sur l’axe du temps</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Time shown</source>
        <translation>Temps affiché</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Stream figures</source>
        <translation>Chiffres des flux</translation>
    </message>
    <message>
        <location line="+123"/>
        <source>Reading the packets of %1…</source>
        <translation>Lecture des paquets de %1…</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reading cancelled</source>
        <translation>Lecture annulée</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Read</source>
        <translation>Lire</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>the file cannot be read</source>
        <translation>le fichier ne peut pas être lu</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Reading %1…</source>
        <translation>Lecture de %1…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>No file selected</source>
        <translation>Aucun fichier sélectionné</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>All streams</source>
        <translation>Tous les flux</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+66"/>
        <source>Stream %1: %2 (%3)</source>
        <translation>Flux %1 : %2 (%3)</translation>
    </message>
    <message>
        <location line="-45"/>
        <source>The timeline could not be read: %1</source>
        <translation>La chronologie n’a pas pu être lue : %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Try Again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Packets</source>
        <translation>Paquets</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bytes</source>
        <translation>Octets</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Key frames</source>
        <translation>Images clés</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1, every packet</source>
        <translation>%1, chaque paquet</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Key frames every</source>
        <translation>Image clé toutes les</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 frames (min %2, max %3)</source>
        <translation>%1 images (min %2, max %3)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 (min %2, max %3)</source>
        <translation>%1 (min %2, max %3)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Mean bit rate</source>
        <translation>Débit moyen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Peak bit rate</source>
        <translation>Débit de pointe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 at second %2</source>
        <translation>%1 à la seconde %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frame types</source>
        <translation>Types d’images</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>I %1, P %2, B %3</source>
        <translation>I %1, P %2, B %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>, other %1</source>
        <translation>, autres %1</translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>%n packet(s) without a timestamp, counted in the second of the last time known.</source>
        <translation>
            <numerusform>%n paquet sans horodatage, compté dans la seconde du dernier temps connu.</numerusform>
            <numerusform>%n paquets sans horodatage, comptés dans la seconde du dernier temps connu.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The file is damaged: reading stopped early (%1).</source>
        <translation>Le fichier est endommagé : la lecture s’est arrêtée avant la fin (%1).</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Timeline of %1</source>
        <translation>Chronologie de %1</translation>
    </message>
    <message>
        <location line="+24"/>
        <location line="+15"/>
        <source>Save Picture</source>
        <translation>Enregistrer l’image</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>PNG picture (*.png)</source>
        <translation>Image PNG (*.png)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>SVG picture (*.svg)</source>
        <translation>Image SVG (*.svg)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 timeline.png</source>
        <translation>%1 chronologie.png</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The picture could not be saved as %1.</source>
        <translation>L’image n’a pas pu être enregistrée sous %1.</translation>
    </message>
</context>
<context>
    <name>UpdateChecker</name>
    <message>
        <location filename="../app/about/UpdateChecker.cpp" line="+75"/>
        <location line="+4"/>
        <source>The update feed&apos;s answer is too large.</source>
        <translation>La réponse du flux de mises à jour est trop volumineuse.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The update feed&apos;s answer cannot be read.</source>
        <translation>La réponse du flux de mises à jour est illisible.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Veltrix %1 is available; you have %2.</source>
        <translation>Veltrix %1 est disponible ; vous avez la version %2.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Veltrix %1 is the latest version.</source>
        <translation>Veltrix %1 est la dernière version.</translation>
    </message>
</context>
<context>
    <name>VeltrixData</name>
    <message>
        <location filename="../analysis/VeltrixData_driver.cpp" line="+76"/>
        <source>damaged HEIF: %1</source>
        <translation>HEIF endommagé : %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>damaged image: %1</source>
        <translation>image endommagée : %1</translation>
    </message>
</context>
<context>
    <name>oTimeline</name>
    <message>
        <location filename="../engines/timeline/oTimeline.cpp" line="+221"/>
        <source>FFmpeg&apos;s libraries cannot be opened: %1</source>
        <translation>les bibliothèques de FFmpeg ne peuvent pas être ouvertes : %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>the file cannot be opened: %1</source>
        <translation>le fichier ne peut pas être ouvert : %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>not a regular file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+5"/>
        <location line="+5"/>
        <location line="+36"/>
        <source>out of memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+32"/>
        <location line="+8"/>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>not a media file FFmpeg can read (%1)</source>
        <translation>pas un fichier multimédia que FFmpeg sait lire (%1)</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>the demuxer stopped at its first packet (%1)</source>
        <translation>le démultiplexeur s’est arrêté à son premier paquet (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no audio, video or subtitle stream</source>
        <translation>aucun flux audio, vidéo ou de sous-titres</translation>
    </message>
</context>
</TS>
