<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AsciiExport</name>
    <message>
        <source>ASSIGNMENTS &gt;&gt;	Serial Number	User-ID	Label 1	Label 2	Label 3</source>
        <translation>ZUORDNUNGEN &gt;&gt;	Seriennummer	Benutzer-ID	Label 1	Label 2	Label 3</translation>
    </message>
    <message>
        <source>COEFFICIENTS &gt;&gt;	Mode	Breathing Rate	e(50)-ALPHA	e(50)-BETA	BETA Detection Rate</source>
        <translation>KOEFFIZIENTEN &gt;&gt;	Betriebsart	Atemrate	e(50)-ALPHA	e(50)-BETA	BETA-Nachweisrate</translation>
    </message>
    <message>
        <source>Filter Analysis</source>
        <translation>Filteranalyse</translation>
    </message>
    <message>
        <source>Sampling with Pump</source>
        <translation>Sammlung mit Pumpe</translation>
    </message>
    <message>
        <source>INITIALISATION &gt;&gt;	Spectrum Offset	ROI1-L	ROI1-H	ROI2-L	ROI2-H	ROI3-L	ROI3-H	ROI4-L	ROI4-H	ROI5-L	ROI5-H</source>
        <translation>INITIALISIERUNG &gt;&gt;	Spektrum-Offset	ROI1-L	ROI1-H	ROI2-L	ROI2-H	ROI3-L	ROI3-H	ROI4-L	ROI4-H	ROI5-L	ROI5-H</translation>
    </message>
    <message>
        <source>CALIBRATION &gt;&gt;	CAL1	CAL2	CAL3	CAL4</source>
        <translation>KALIBRIERUNG &gt;&gt;	CAL1	CAL2	CAL3	CAL4</translation>
    </message>
    <message>
        <source>ALPHA SPECTRUM &gt;&gt;	[CHANNEL]</source>
        <translation>ALPHA-SPEKTRUM &gt;&gt;	[KANAL]</translation>
    </message>
    <message>
        <source>	[COUNTS]</source>
        <translation>	[IMPULSE]</translation>
    </message>
    <message>
        <source>TIME DISTRIBUTION &gt;&gt;		BASIC DATA							ALPHA RESULTS								BETA RESULTS</source>
        <translation>ZEITVERLAUF &gt;&gt;		GRUNDDATEN							ALPHA-ERGEBNISSE								BETA-ERGEBNISSE</translation>
    </message>
    <message>
        <source>EXPOSURE	EXP.-ERROR	EXP.-DL	CONCENTRATION	CONC.-ERROR	CONC.-DL	DOSE</source>
        <translation>EXPOSITION	EXP.-FEHLER	EXP.-NG	KONZENTRATION	KONZ.-FEHLER	KONZ.-NG	DOSIS</translation>
    </message>
    <message>
        <source>Time	INTERVAL	ROI1	ROI2	ROI3	ROI4	ROI5	BETA		</source>
        <translation>Zeit	INTERVALL	ROI1	ROI2	ROI3	ROI4	ROI5	BETA		</translation>
    </message>
    <message>
        <source>Talvik data exported from: </source>
        <translation>Talvik-Daten exportiert aus: </translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>%1 needs a data file</source>
        <translation>%1 braucht eine Datendatei</translation>
    </message>
    <message>
        <source>several data files go with --output-dir DIR</source>
        <translation>mehrere Datendateien gehen mit --output-dir ORDNER</translation>
    </message>
    <message>
        <source>%1 needs FILE OUTFILE, or FILE... --output-dir DIR</source>
        <translation>%1 braucht DATEI AUSGABE oder DATEI... --output-dir ORDNER</translation>
    </message>
    <message>
        <source>%1 needs FILE OUTFILE</source>
        <translation>%1 braucht DATEI AUSGABE</translation>
    </message>
    <message>
        <source>the window opens one data file</source>
        <translation>das Fenster öffnet eine Datendatei</translation>
    </message>
    <message>
        <source>--comment: a data file cannot hold these characters: %1</source>
        <translation>--comment: eine Datendatei kann diese Zeichen nicht aufnehmen: %1</translation>
    </message>
    <message>
        <source>--comment: %1 characters, where a data file holds at most %2</source>
        <translation>--comment: %1 Zeichen, wo eine Datendatei höchstens %2 aufnimmt</translation>
    </message>
    <message>
        <source>--view takes one of: %1</source>
        <translation>--view nimmt eine von: %1</translation>
    </message>
    <message>
        <source>--units takes si or us</source>
        <translation>--units nimmt si oder us</translation>
    </message>
    <message>
        <source>--size takes WIDTHxHEIGHT, each 1 to 8192 pixels</source>
        <translation>--size nimmt BREITExHÖHE, je 1 bis 8192 Pixel</translation>
    </message>
    <message>
        <source>--%1: no folder &apos;%2&apos;</source>
        <translation>--%1: kein Ordner „%2“</translation>
    </message>
    <message>
        <source>give one of %1</source>
        <translation>geben Sie einen von %1 an</translation>
    </message>
    <message>
        <source>Usage: talvik [DEVICE...] [FILE.tvk] [--data-root DIR] [--simulator]
              [--trace FILE] [--verbose]
       talvik --list-ports [DEVICE...]
       talvik --identify PORT
       talvik --read PORT [--stop] [--comment TEXT] [--data-root DIR]
       talvik --collect PORT [--stop] [--comment TEXT] [--data-root DIR]
              [--quiet]
       talvik --summary FILE... [--units si|us]
       talvik --export-ascii FILE OUTFILE | FILE... --output-dir DIR
              [--units si|us]
       talvik --export-csv FILE OUTFILE | FILE... --output-dir DIR
              [--units si|us]
       talvik --export-xlsx FILE OUTFILE | FILE... --output-dir DIR
       talvik --plot FILE OUTFILE [--view VIEW] [--size WxH] [--units si|us]
       each command also takes [--locale NAME] [--simulator] [--trace FILE]
              [--verbose]
       talvik --version | --help

Without a command the program opens its main window. DEVICE paths (a
simulator&apos;s pseudo-terminal, a symlink to a serial device) are offered in its
port list; a data file FILE.tvk is opened as the Load button opens it.

Commands, run without opening a window:
  --list-ports [DEVICE...]
                          the ports the port list would offer (given these
                          DEVICE paths too), one a line; a device that exists
                          but cannot be opened is named on standard error with
                          the reason
  --identify PORT         open PORT, identify what answers, print the
                          connection chain
  --read PORT             download while sampling goes on (READ) and, when the
                          download holds intervals, save it as the save button
                          does (DATA/USER_ID_&lt;id&gt;/ under the data root); prints
                          the path
  --read PORT --stop      stop sampling first (STOP), then download and save
  --collect PORT          read every instrument PORT reaches: the one on a
                          cable, or each instrument of the wireless adapter&apos;s
                          network in turn, downloading while sampling goes on
                          (READ) and saving each as --read does; prints one
                          line per instrument (address, serial number, user ID,
                          intervals, then the saved file or why it was not
                          saved, tab-separated; nothing else on standard
                          output) and a summary on standard error. A failed
                          instrument is tried once more and the others are read
                          all the same; the status is that of the first failure
  --collect PORT --stop   stop each instrument&apos;s sampling first (STOP)
  --comment TEXT          the comment stored in the saved files: at most 255
                          characters, all of Windows-1252; any other text is
                          refused (status 64)
  --data-root DIR         the folder that holds DATA/ for the saves of --read,
                          --collect and the window (default: the current
                          folder)
  --quiet                 --collect tells neither progress nor its summary
  --summary FILE...       load each data file and print what the INFO and
                          RESULTS panels show, one &quot;label: text&quot; line each
                          after its &quot;File:&quot; line, an empty line between files;
                          in the texts a line break, a tab or another control
                          character is written as \n, \t or \xHH, and a
                          backslash as \\
  --export-ascii FILE OUTFILE
                          load a data file and write its tab-separated export
                          to OUTFILE (without regional settings, as under
                          --locale C: ISO dates and times, 2011-03-15 15:05:00,
                          and &apos;.&apos; decimals)
  --export-ascii FILE... --output-dir DIR
                          the same for each file, into DIR, named after it with
                          .txt
  --export-csv FILE OUTFILE | FILE... --output-dir DIR
                          the same as CSV for scripts (.csv): UTF-8, one header
                          row, &apos;.&apos; as the decimal separator, one row per
                          interval
  --export-xlsx FILE OUTFILE | FILE... --output-dir DIR
                          the same table as a workbook for spreadsheets
                          (.xlsx): the CSV&apos;s columns, numbers as numbers and
                          times as dates. For a spreadsheet take the .xlsx: it
                          reads the same values in any language, where a CSV&apos;s
                          5.714 may become 5714; for a script take the CSV
  --plot FILE OUTFILE     draw a plot of the measurement as the windows draw it
                          into OUTFILE, a PNG, SVG or PDF file by its extension
  --view VIEW             what --plot draws: spectrum (the default), or a view
                          of the time distribution window:
%1  --size WxH              the plot&apos;s size in pixels (default: the window&apos;s,
                          630x275 for the spectrum, 821x520 for the time
                          distribution)
  --units si|us           unit system of --summary, the exports and --plot
                          (default si)
  --locale NAME           regional forms for every text, e.g. de_DE, en_US, C
                          (default: the system&apos;s)
  --simulator             add the built-in simulated instruments to the ports
  --trace FILE            write every byte sent and received to FILE (hex,
                          timed), with the reason of every failed exchange
  --verbose               tell on standard error why each exchange with the
                          instrument or the adapter failed (which check,
                          expected and got, which frame); also
                          QT_LOGGING_RULES=&quot;talvik.*.debug=true&quot;
  --version               the program&apos;s version
  -h, --help              this text

PORT is a name from --list-ports or a device path. Behind the wireless adapter
--identify and --read choose the first instrument of its network.

--read and --collect tell their progress on standard error: on a terminal a
line drawn in place (instrument k of n, what is read, frame k of N with a bar
and the time left); elsewhere --collect writes plain lines. Ctrl+C, SIGTERM and
SIGHUP end the download as the window&apos;s Cancel does: the exchange under way
ends cleanly, the adapter&apos;s network is closed, nothing half is saved, nothing
more is tried.

Of several data files each is done in turn; one that fails is told on standard
error as &quot;talvik: FILE: reason&quot; and the others go on. An output that is one of
the data files themselves (under any name) is refused, and nothing is written
over it.

Exit status: 0 on success; the result code (1..17) of a failed operation, with
its message on standard error (6: the data file was refused); 64 wrong usage;
65 a time stamp or number that cannot be converted; 74 a file or folder that
cannot be written; 129, 130, 143 --read or --collect ended by SIGHUP, SIGINT,
SIGTERM. Of several data files, the status of the first that failed.
</source>
        <translation>Aufruf: talvik [GERÄT...] [DATEI.tvk] [--data-root ORDNER] [--simulator]
               [--trace DATEI] [--verbose]
        talvik --list-ports [GERÄT...]
        talvik --identify PORT
        talvik --read PORT [--stop] [--comment TEXT] [--data-root ORDNER]
        talvik --collect PORT [--stop] [--comment TEXT] [--data-root ORDNER]
               [--quiet]
        talvik --summary DATEI... [--units si|us]
        talvik --export-ascii DATEI AUSGABE | DATEI... --output-dir ORDNER
               [--units si|us]
        talvik --export-csv DATEI AUSGABE | DATEI... --output-dir ORDNER
               [--units si|us]
        talvik --export-xlsx DATEI AUSGABE | DATEI... --output-dir ORDNER
        talvik --plot DATEI AUSGABE [--view ANSICHT] [--size BxH]
               [--units si|us]
        jeder Befehl nimmt auch [--locale NAME] [--simulator] [--trace DATEI]
               [--verbose]
        talvik --version | --help

Ohne Befehl öffnet das Programm sein Hauptfenster. GERÄT-Pfade (das
Pseudoterminal eines Simulators, ein Symlink auf ein serielles Gerät) stehen in
seiner Schnittstellenliste; eine Datendatei DATEI.tvk wird geöffnet, wie die
Schaltfläche Laden sie öffnet.

Befehle, ausgeführt ohne ein Fenster zu öffnen:
  --list-ports [GERÄT...]
                          die Schnittstellen, die die Liste anbieten würde (auch
                          mit diesen GERÄT-Pfaden), eine je Zeile; ein Gerät,
                          das es gibt, das sich aber nicht öffnen lässt, wird
                          auf der Standardfehlerausgabe mit dem Grund genannt
  --identify PORT         PORT öffnen, erkennen, was antwortet, die
                          Verbindungskette ausgeben
  --read PORT             lesen, während die Sammlung weiterläuft (READ), und,
                          wenn die Übertragung Intervalle enthält, speichern wie
                          die Schaltfläche Speichern (DATA/USER_ID_&lt;id&gt;/ unter
                          dem Datenordner); gibt den Pfad aus
  --read PORT --stop      zuerst die Sammlung beenden (STOP), dann übertragen
                          und speichern
  --collect PORT          jedes Gerät lesen, das PORT erreicht: das am Kabel
                          oder nacheinander jedes Gerät im Netz des
                          Funkadapters, während die Sammlung weiterläuft (READ),
                          und jedes speichern wie --read; gibt je Gerät eine
                          Zeile aus (Adresse, Seriennummer, Benutzer-ID,
                          Intervalle, dann die gespeicherte Datei oder warum
                          nicht gespeichert wurde, durch Tabulatoren getrennt;
                          sonst nichts auf der Standardausgabe) und eine
                          Zusammenfassung auf der Standardfehlerausgabe. Ein
                          fehlgeschlagenes Gerät wird noch einmal versucht, die
                          anderen werden trotzdem gelesen; der Status ist der
                          des ersten Fehlers
  --collect PORT --stop   zuerst die Sammlung jedes Geräts beenden (STOP)
  --comment TEXT          der Kommentar in den gespeicherten Dateien: höchstens
                          255 Zeichen, alle aus Windows-1252; anderer Text wird
                          abgelehnt (Status 64)
  --data-root ORDNER      der Ordner mit DATA/ für das Speichern von --read,
                          --collect und dem Fenster (Vorgabe: der aktuelle
                          Ordner)
  --quiet                 --collect meldet weder Fortschritt noch
                          Zusammenfassung
  --summary DATEI...      jede Datendatei laden und ausgeben, was die Felder
                          INFO und ERGEBNISSE zeigen, je eine Zeile
                          &quot;Bezeichnung: Text&quot; nach der Zeile &quot;File:&quot;, eine
                          Leerzeile zwischen den Dateien; in den Texten wird ein
                          Zeilenumbruch, ein Tabulator oder ein anderes
                          Steuerzeichen als \n, \t oder \xHH geschrieben, ein
                          Backslash als \\
  --export-ascii DATEI AUSGABE
                          eine Datendatei laden und ihren Export mit Tabulatoren
                          nach AUSGABE schreiben (ohne Regionaleinstellungen,
                          wie unter --locale C: ISO-Datum und -Uhrzeit,
                          2011-03-15 15:05:00, und &apos;.&apos; als Dezimaltrennzeichen)
  --export-ascii DATEI... --output-dir ORDNER
                          dasselbe für jede Datei, in ORDNER, benannt nach ihr
                          mit .txt
  --export-csv DATEI AUSGABE | DATEI... --output-dir ORDNER
                          dasselbe als CSV für Skripte (.csv): UTF-8, eine
                          Kopfzeile, &apos;.&apos; als Dezimaltrennzeichen, eine Zeile je
                          Intervall
  --export-xlsx DATEI AUSGABE | DATEI... --output-dir ORDNER
                          dieselbe Tabelle als Arbeitsmappe für
                          Tabellenkalkulationen (.xlsx): die Spalten der CSV,
                          Zahlen als Zahlen und Zeiten als Datum. Für eine
                          Tabellenkalkulation die .xlsx nehmen: Sie liest in
                          jeder Sprache dieselben Werte, wo aus 5.714 einer CSV
                          5714 werden kann; für ein Skript die CSV
  --plot DATEI AUSGABE    ein Diagramm der Messung, wie die Fenster es zeichnen,
                          nach AUSGABE, einer PNG-, SVG- oder PDF-Datei nach
                          ihrer Endung
  --view ANSICHT          was --plot zeichnet: spectrum (Vorgabe) oder eine
                          Ansicht des Zeitverlauf-Fensters:
%1  --size BxH              die Größe des Diagramms in Pixeln (Vorgabe: die des
                          Fensters, 630x275 für das Spektrum, 821x520 für den
                          Zeitverlauf)
  --units si|us           Einheitensystem von --summary, den Exporten und --plot
                          (Vorgabe si)
  --locale NAME           Regionalformate für alle Texte, z. B. de_DE, en_US, C
                          (Vorgabe: die des Systems)
  --simulator             die eingebauten simulierten Geräte zu den
                          Schnittstellen hinzufügen
  --trace DATEI           jedes gesendete und empfangene Byte nach DATEI
                          schreiben (hexadezimal, mit Zeit), mit dem Grund jedes
                          fehlgeschlagenen Austauschs
  --verbose               auf der Standardfehlerausgabe melden, warum ein
                          Austausch mit dem Gerät oder dem Adapter fehlschlug
                          (welche Prüfung, erwartet und erhalten, welcher
                          Rahmen); auch QT_LOGGING_RULES=&quot;talvik.*.debug=true&quot;
  --version               die Version des Programms
  -h, --help              dieser Text

PORT ist ein Name aus --list-ports oder ein Gerätepfad. Hinter dem Funkadapter
wählen --identify und --read das erste Gerät seines Netzes.

--read und --collect melden ihren Fortschritt auf der Standardfehlerausgabe: an
einem Terminal als Zeile, die an Ort und Stelle gezeichnet wird (Gerät k von n,
was gelesen wird, Rahmen k von N mit Balken und Restzeit); sonst schreibt
--collect einfache Zeilen. Strg+C, SIGTERM und SIGHUP beenden die Übertragung
wie Abbrechen im Fenster: Der laufende Austausch endet sauber, das Netz des
Adapters wird geschlossen, nichts Halbes wird gespeichert, nichts weiter
versucht.

Von mehreren Datendateien wird jede nacheinander bearbeitet; eine, die
fehlschlägt, wird auf der Standardfehlerausgabe als &quot;talvik: DATEI: Grund&quot;
gemeldet, und die anderen laufen weiter. Eine Ausgabe, die (unter welchem Namen
auch immer) eine der Datendateien selbst ist, wird abgelehnt und nicht
überschrieben.

Exit-Status: 0 bei Erfolg; der Ergebniscode (1..17) einer fehlgeschlagenen
Aktion, mit seiner Meldung auf der Standardfehlerausgabe (6: die Datendatei
wurde abgelehnt); 64 falscher Aufruf; 65 ein Zeitstempel oder eine Zahl, die
sich nicht umwandeln lässt; 74 eine Datei oder ein Ordner, die sich nicht
schreiben lassen; 129, 130, 143 --read oder --collect durch SIGHUP, SIGINT,
SIGTERM beendet. Von mehreren Datendateien der Status der ersten, die
fehlschlug.
</translation>
    </message>
    <message>
        <source>Operation failed (result code %1).</source>
        <translation>Aktion fehlgeschlagen (Ergebniscode %1).</translation>
    </message>
    <message>
        <source>Instrument %1 of %2</source>
        <translation>Gerät %1 von %2</translation>
    </message>
    <message>
        <source>Instrument %1 of %2 again</source>
        <translation>Gerät %1 von %2 noch einmal</translation>
    </message>
    <message>
        <source>%1 goes with %2 or the window</source>
        <translation>%1 gehört zu %2 oder zum Fenster</translation>
    </message>
    <message>
        <source>%1 goes with %2</source>
        <translation>%1 gehört zu %2</translation>
    </message>
    <message>
        <source>no command</source>
        <translation>kein Befehl</translation>
    </message>
    <message>
        <source>the output %1 is the data file itself; nothing was written</source>
        <translation>die Ausgabe %1 ist die Datendatei selbst; nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>the output %1 is the data file %2; nothing was written</source>
        <translation>die Ausgabe %1 ist die Datendatei %2; nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>S/N:</source>
        <translation>S/N:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Betriebsart:</translation>
    </message>
    <message>
        <source>User-ID:</source>
        <translation>Benutzer-ID:</translation>
    </message>
    <message>
        <source>Label 1:</source>
        <translation>Label 1:</translation>
    </message>
    <message>
        <source>Label 2:</source>
        <translation>Label 2:</translation>
    </message>
    <message>
        <source>Label 3:</source>
        <translation>Label 3:</translation>
    </message>
    <message>
        <source>Period:</source>
        <translation>Messzeitraum:</translation>
    </message>
    <message>
        <source>Interval:</source>
        <translation>Speicherintervall:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>ALPHA Exposure:</source>
        <translation>ALPHA Exposition:</translation>
    </message>
    <message>
        <source>ALPHA Dose:</source>
        <translation>ALPHA Dosis:</translation>
    </message>
    <message>
        <source>BETA Exposure:</source>
        <translation>BETA Exposition:</translation>
    </message>
    <message>
        <source>BETA Dose:</source>
        <translation>BETA Dosis:</translation>
    </message>
    <message>
        <source>ALPHA e(50):</source>
        <translation>ALPHA e(50):</translation>
    </message>
    <message>
        <source>BETA e(50):</source>
        <translation>BETA e(50):</translation>
    </message>
    <message>
        <source>Breathing Rate:</source>
        <translation>Atemrate:</translation>
    </message>
    <message>
        <source>%1 and %2 would both be exported to %3</source>
        <translation>%1 und %2 würden beide nach %3 exportiert</translation>
    </message>
    <message>
        <source>%1 instrument(s): %2 saved, %3 without data, %4 failed</source>
        <translation>%1 Gerät(e): %2 gespeichert, %3 ohne Daten, %4 fehlgeschlagen</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>, %1 abgebrochen</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Datei „%1“ kann nicht angelegt werden. %2</translation>
    </message>
    <message>
        <source>%1: ending the exchange with the instrument cleanly; the same signal again ends at once</source>
        <translation>%1: der Austausch mit dem Gerät wird sauber beendet; dasselbe Signal noch einmal beendet sofort</translation>
    </message>
    <message>
        <source>a signal</source>
        <translation>ein Signal</translation>
    </message>
    <message>
        <source>frames: %1</source>
        <translation>Rahmen: %1</translation>
    </message>
    <message>
        <source>frame %1 of %2</source>
        <translation>Rahmen %1 von %2</translation>
    </message>
    <message>
        <source>frame %1</source>
        <translation>Rahmen %1</translation>
    </message>
</context>
<context>
    <name>DataFiles</name>
    <message>
        <source>Unable to create directory &quot;%1&quot;.</source>
        <translation>Der Ordner „%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The name does not end in &quot;.tvk&quot; (in small letters).</source>
        <translation>Der Name endet nicht auf „.tvk“ (in Kleinbuchstaben).</translation>
    </message>
    <message>
        <source>It cannot be opened: %1.</source>
        <translation>Sie kann nicht geöffnet werden: %1.</translation>
    </message>
    <message>
        <source>It cannot be read: %1.</source>
        <translation>Sie kann nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The file has %1 bytes; a data file has %2.</source>
        <translation>Die Datei hat %1 Bytes; eine Datendatei hat %2.</translation>
    </message>
    <message>
        <source>Its first byte is %1; a data file starts with 1.</source>
        <translation>Ihr erstes Byte ist %1; eine Datendatei beginnt mit 1.</translation>
    </message>
    <message>
        <source>It claims %1 storage intervals; a data file holds at most %2.</source>
        <translation>Sie gibt %1 Speicherintervalle an; eine Datendatei enthält höchstens %2.</translation>
    </message>
    <message>
        <source>It claims %1 spectrum channels; a data file holds 0 to %2.</source>
        <translation>Sie gibt %1 Spektrumkanäle an; eine Datendatei enthält 0 bis %2.</translation>
    </message>
    <message>
        <source>Its ALPHA e(50) is not a number.</source>
        <translation>Ihr ALPHA-e(50) ist keine Zahl.</translation>
    </message>
    <message>
        <source>Its BETA e(50) is not a number.</source>
        <translation>Ihr BETA-e(50) ist keine Zahl.</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DoseStatement</name>
    <message>
        <source>SQLite file on PC %1</source>
        <translation>SQLite-Datei auf dem PC %1</translation>
    </message>
    <message>
        <source>%1 (local)</source>
        <translation>%1 (lokal)</translation>
    </message>
    <message>
        <source>PostgreSQL server %1</source>
        <translation>PostgreSQL-Server %1</translation>
    </message>
    <message>
        <source>database %1 on PostgreSQL server %2</source>
        <translation>Datenbank %1 auf dem PostgreSQL-Server %2</translation>
    </message>
    <message>
        <source>alpha, beta</source>
        <translation>Alpha, Beta</translation>
    </message>
    <message>
        <source>alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>the year&apos;s dose is above the annual limit of 50 mSv</source>
        <translation>die Dosis des Jahres liegt über dem Jahresgrenzwert von 50 mSv</translation>
    </message>
    <message>
        <source>the dose of the five years is above the limit of 100 mSv</source>
        <translation>die Dosis der fünf Jahre liegt über dem Grenzwert von 100 mSv</translation>
    </message>
    <message>
        <source>the year&apos;s dose is above the site&apos;s investigation level of %1 mSv</source>
        <translation>die Dosis des Jahres liegt über der Untersuchungsschwelle des Standorts von %1 mSv</translation>
    </message>
    <message>
        <source>below the site&apos;s investigation level and the limits</source>
        <translation>unter der Untersuchungsschwelle des Standorts und den Grenzwerten</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>S/N</translation>
    </message>
    <message>
        <source>Intervals</source>
        <translation>Intervalle</translation>
    </message>
    <message>
        <source>Alpha µSv</source>
        <translation>Alpha µSv</translation>
    </message>
    <message>
        <source>Beta µSv</source>
        <translation>Beta µSv</translation>
    </message>
    <message>
        <source>Total µSv</source>
        <translation>Summe µSv</translation>
    </message>
    <message>
        <source>Below detection limit</source>
        <translation>Unter NG</translation>
    </message>
    <message>
        <source>Yearly dose statement</source>
        <translation>Dosisbescheinigung</translation>
    </message>
    <message>
        <source>Committed effective dose from inhaled alpha and beta radioactivity, as kept in the dose register</source>
        <translation>Effektive Folgedosis durch eingeatmete Alpha- und Beta-Radioaktivität, wie im Dosisregister geführt</translation>
    </message>
    <message>
        <source>Worker</source>
        <translation>Beschäftigte Person</translation>
    </message>
    <message>
        <source>User ID %1</source>
        <translation>Benutzer-ID %1</translation>
    </message>
    <message>
        <source>Calendar year</source>
        <translation>Kalenderjahr</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Standort</translation>
    </message>
    <message>
        <source>Issued</source>
        <translation>Ausgestellt</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 auf %2</translation>
    </message>
    <message>
        <source>Measurements in %1</source>
        <translation>Messungen %1</translation>
    </message>
    <message>
        <source>No measurement of this worker is registered for %1.</source>
        <translation>Für %1 ist keine Messung dieser Person registriert.</translation>
    </message>
    <message>
        <source>Model %1, firmware %2; file %3 (PC %4)</source>
        <translation>Modell %1, Firmware %2; Datei %3 (PC %4)</translation>
    </message>
    <message>
        <source>Sums</source>
        <translation>Summen</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Messungen</translation>
    </message>
    <message>
        <source>Alpha below limit</source>
        <translation>Alpha unter NG</translation>
    </message>
    <message>
        <source>Beta below limit</source>
        <translation>Beta unter NG</translation>
    </message>
    <message>
        <source>Against the limits</source>
        <translation>Vergleich mit den Grenzwerten</translation>
    </message>
    <message>
        <source>Dose µSv</source>
        <translation>Dosis µSv</translation>
    </message>
    <message>
        <source>Limit µSv</source>
        <translation>Grenzwert µSv</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Anteil</translation>
    </message>
    <message>
        <source>exceeded</source>
        <translation>überschritten</translation>
    </message>
    <message>
        <source>not exceeded</source>
        <translation>nicht überschritten</translation>
    </message>
    <message>
        <source>Year %1, annual limit</source>
        <translation>Jahr %1, Jahresgrenzwert</translation>
    </message>
    <message>
        <source>Five years %1 to %2, limit</source>
        <translation>Fünf Jahre %1 bis %2, Grenzwert</translation>
    </message>
    <message>
        <source>Year %1, investigation level</source>
        <translation>Jahr %1, Untersuchungsschwelle</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Hinweise</translation>
    </message>
    <message>
        <source>Each measurement&apos;s dose is the committed effective dose of its last interval, evaluated from the instrument&apos;s data file with the coefficients the file holds. A dose below the detection limit counts as 0 and is marked. Copies of one measurement (a reading during sampling and the one at its end) count once. The five-year sum is the year&apos;s and the four years&apos; before. The limits are 50 mSv in a single year and 100 mSv in five consecutive years; the investigation level is the site&apos;s, kept in the register. 1 mSv = 1000 µSv.</source>
        <translation>Die Dosis jeder Messung ist die effektive Folgedosis ihres letzten Intervalls, ausgewertet aus der Datendatei des Geräts mit den Dosiskoeffizienten, die die Datei enthält. Eine Dosis unter der Nachweisgrenze (NG) zählt als 0 und ist gekennzeichnet. Kopien einer Messung (ein Lesen während der Sammlung und das an ihrem Ende) zählen einmal. Die Fünfjahressumme ist die des Jahres und der vier Jahre davor. Die Grenzwerte sind 50 mSv in einem einzelnen Jahr und 100 mSv in fünf aufeinanderfolgenden Jahren; die Untersuchungsschwelle ist die des Standorts, im Register geführt. 1 mSv = 1000 µSv.</translation>
    </message>
    <message>
        <source>Radiation protection officer</source>
        <translation>Strahlenschutzbeauftragte Person</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Signature</source>
        <translation>Unterschrift</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Yearly dose statement, user ID %1, %2, issued %3</source>
        <translation>Dosisbescheinigung, Benutzer-ID %1, %2, ausgestellt %3</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>Yearly dose statement, user ID %1, %2</source>
        <translation>Dosisbescheinigung, Benutzer-ID %1, %2</translation>
    </message>
</context>
<context>
    <name>Download</name>
    <message>
        <source>Data Download</source>
        <translation>Datenübertragung</translation>
    </message>
    <message>
        <source>Messages:</source>
        <translation>Meldungen:</translation>
    </message>
    <message>
        <source>Frames received</source>
        <translation>Empfangene Rahmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop the download; the instrument keeps its data</source>
        <translation>Übertragung abbrechen; das Gerät behält seine Daten</translation>
    </message>
    <message>
        <source>Cancelling</source>
        <translation>Wird abgebrochen</translation>
    </message>
    <message>
        <source>frame %1 of %2</source>
        <translation>Rahmen %1 von %2</translation>
    </message>
    <message>
        <source>frame %1</source>
        <translation>Rahmen %1</translation>
    </message>
    <message>
        <source>Stopping the sampling</source>
        <translation>Sammlung wird beendet</translation>
    </message>
    <message>
        <source>Reading the instrument&apos;s settings</source>
        <translation>Einstellungen des Geräts werden gelesen</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>Time distribution</source>
        <translation>Zeitverlauf</translation>
    </message>
    <message>
        <source>Waiting for the end of the instrument&apos;s earlier reply</source>
        <translation>Warten auf das Ende der früheren Antwort des Geräts</translation>
    </message>
    <message>
        <source>%1 s left</source>
        <translation>noch %1 s</translation>
    </message>
    <message>
        <source>%1 min left</source>
        <translation>noch %1 min</translation>
    </message>
</context>
<context>
    <name>Evaluation</name>
    <message>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>„%1“ ist kein gültiges Datum mit Uhrzeit</translation>
    </message>
    <message>
        <source>&apos;%1&apos; plus %2 minutes is not a valid date and time</source>
        <translation>„%1“ plus %2 Minuten ist kein gültiges Datum mit Uhrzeit</translation>
    </message>
    <message>
        <source>The measurement claims %1 intervals, more than the %2 an instrument stores; the data are damaged and cannot be evaluated.</source>
        <translation>Die Messung gibt %1 Intervalle an, mehr als die %2, die ein Gerät speichert; die Daten sind beschädigt und können nicht ausgewertet werden.</translation>
    </message>
    <message>
        <source>not evaluated</source>
        <translation>nicht ausgewertet</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>Is a named pipe (FIFO), not a regular file</source>
        <translation>Ist eine benannte Pipe (FIFO), keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>Is a socket, not a regular file</source>
        <translation>Ist ein Socket, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>Is a device, not a regular file</source>
        <translation>Ist ein Gerät, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>Cannot create file</source>
        <translation>Datei kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot write file</source>
        <translation>Datei kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The worksheet cannot be added</source>
        <translation>Das Arbeitsblatt kann nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>The workbook came out incomplete (%1): the temporary folder %2 may be full</source>
        <translation>Die Arbeitsmappe ist unvollständig geworden (%1): Der temporäre Ordner %2 ist vielleicht voll</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>The manual was not found. The package installs it as /usr/share/doc/talvik/manual.html; this program looks for it as &quot;%1&quot;.</source>
        <translation>Das Handbuch wurde nicht gefunden. Das Paket installiert es als /usr/share/doc/talvik/manual.html; dieses Programm sucht es als „%1“.</translation>
    </message>
    <message>
        <source>No program to show the manual could be started: the desktop opens it with xdg-open (the package xdg-utils). The manual is the file &quot;%1&quot;.</source>
        <translation>Kein Programm zum Anzeigen des Handbuchs ließ sich starten: Der Desktop öffnet es mit xdg-open (Paket xdg-utils). Das Handbuch ist die Datei „%1“.</translation>
    </message>
    <message>
        <source>%1 %2
%3

Licence: GPL-3.0-or-later. This program is free software: you may pass it on and change it under the GNU General Public License, version 3 or any later version. It comes without any warranty.

Data folder: %4
Register: %5</source>
        <translation>%1 %2
%3

Lizenz: GPL-3.0-or-later. Dieses Programm ist freie Software: Sie dürfen es unter der GNU General Public License, Version 3 oder jeder späteren Version, weitergeben und verändern. Es wird ohne jede Gewährleistung bereitgestellt.

Datenordner: %4
Dosisregister: %5</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>Save data to hard disc</source>
        <translation>Daten auf der Festplatte speichern</translation>
    </message>
    <message>
        <source>Load data from hard disc</source>
        <translation>Daten von der Festplatte laden</translation>
    </message>
    <message>
        <source>Export to an ASCII file</source>
        <translation>In eine ASCII-Datei exportieren</translation>
    </message>
    <message>
        <source>Recalculate Dose</source>
        <translation>Dosis neu berechnen</translation>
    </message>
    <message>
        <source>Show time distribution</source>
        <translation>Zeitverlauf anzeigen</translation>
    </message>
    <message>
        <source>Select physical units</source>
        <translation>Einheiten wählen</translation>
    </message>
    <message>
        <source>CONTROL</source>
        <translation>GERÄT</translation>
    </message>
    <message>
        <source>COM port</source>
        <translation>COM-Schnittstelle</translation>
    </message>
    <message>
        <source>The serial port of the instrument or of the ZigBee adapter</source>
        <translation>Die serielle Schnittstelle des Geräts oder des ZigBee-Adapters</translation>
    </message>
    <message>
        <source>Clear data and run acquisition</source>
        <translation>Daten löschen und Sammlung starten</translation>
    </message>
    <message>
        <source>Stop sample and read data</source>
        <translation>Sammlung beenden und Daten lesen</translation>
    </message>
    <message>
        <source>Change instrument settings</source>
        <translation>Geräteeinstellungen ändern</translation>
    </message>
    <message>
        <source>Switch off the instrument</source>
        <translation>Gerät ausschalten</translation>
    </message>
    <message>
        <source>Read data while sampling goes on</source>
        <translation>Daten lesen, während die Sammlung weiterläuft</translation>
    </message>
    <message>
        <source>DATA</source>
        <translation>DATEN</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>User-ID</source>
        <translation>Benutzer-ID</translation>
    </message>
    <message>
        <source>Label 1</source>
        <translation>Label 1</translation>
    </message>
    <message>
        <source>Label 2</source>
        <translation>Label 2</translation>
    </message>
    <message>
        <source>Label 3</source>
        <translation>Label 3</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervall</translation>
    </message>
    <message>
        <source>Serial number and firmware version</source>
        <translation>Seriennummer und Firmware-Version</translation>
    </message>
    <message>
        <source>Operation mode</source>
        <translation>Betriebsart</translation>
    </message>
    <message>
        <source>Measurement period</source>
        <translation>Messzeitraum</translation>
    </message>
    <message>
        <source>Storage interval in min</source>
        <translation>Speicherintervall in min</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>RESULTS</source>
        <translation>ERGEBNISSE</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Show the instrument&apos;s running values</source>
        <translation>Die laufenden Werte des Geräts anzeigen</translation>
    </message>
    <message>
        <source>Last Exposure Measurement</source>
        <translation>Exposition der letzten Messung</translation>
    </message>
    <message>
        <source>Dose Coeff. e(50)</source>
        <translation>Dosiskoeff. e(50)</translation>
    </message>
    <message>
        <source>Breathing Rate</source>
        <translation>Atemrate</translation>
    </message>
    <message>
        <source>Last Dose Measurement</source>
        <translation>Dosis der letzten Messung</translation>
    </message>
    <message>
        <source>Sv/Bq in SI units, rem/nCi in US units; Enter recalculates</source>
        <translation>Sv/Bq in SI-Einheiten, rem/nCi in US-Einheiten; Eingabe berechnet neu</translation>
    </message>
    <message>
        <source>ALPHA Last Exposure Measurement</source>
        <translation>ALPHA Exposition der letzten Messung</translation>
    </message>
    <message>
        <source>BETA Last Exposure Measurement</source>
        <translation>BETA Exposition der letzten Messung</translation>
    </message>
    <message>
        <source>ALPHA Dose Coeff. e(50)</source>
        <translation>ALPHA Dosiskoeff. e(50)</translation>
    </message>
    <message>
        <source>BETA Dose Coeff. e(50)</source>
        <translation>BETA Dosiskoeff. e(50)</translation>
    </message>
    <message>
        <source>m³/a; Enter recalculates</source>
        <translation>m³/a; Eingabe berechnet neu</translation>
    </message>
    <message>
        <source>ALPHA Last Dose Measurement</source>
        <translation>ALPHA Dosis der letzten Messung</translation>
    </message>
    <message>
        <source>BETA Last Dose Measurement</source>
        <translation>BETA Dosis der letzten Messung</translation>
    </message>
    <message>
        <source>not saved</source>
        <translation>nicht gespeichert</translation>
    </message>
    <message>
        <source>Add comment to file</source>
        <translation>Kommentar zur Datei</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>A data file cannot hold these characters of the comment: %1
Please replace or remove them.</source>
        <translation>Eine Datendatei kann diese Zeichen des Kommentars nicht aufnehmen: %1
Bitte ersetzen oder entfernen Sie sie.</translation>
    </message>
    <message>
        <source>No valid data to save!</source>
        <translation>Keine gültigen Daten zum Speichern!</translation>
    </message>
    <message>
        <source>Data saved as: &quot;%1&quot;
in the folder %2</source>
        <translation>Daten gespeichert als: „%1“
im Ordner %2</translation>
    </message>
    <message>
        <source>Nimbrel binary source files (*.tvk)|*.tvk</source>
        <translation>Nimbrel-Datendateien (*.tvk)|*.tvk</translation>
    </message>
    <message>
        <source>Text files (*.txt)|*.txt|CSV files for scripts (*.csv)|*.csv|Workbooks for spreadsheets (*.xlsx)|*.xlsx</source>
        <translation>Textdateien (*.txt)|*.txt|CSV-Dateien für Skripte (*.csv)|*.csv|Arbeitsmappen für Tabellenkalkulationen (*.xlsx)|*.xlsx</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not opened: it came while a download from the instrument was under way. Open it again to load it.</source>
        <translation>„%1“ wurde nicht geöffnet: Die Datei kam während einer Datenübertragung vom Gerät. Öffnen Sie sie erneut, um sie zu laden.</translation>
    </message>
    <message>
        <source>ALPHA e(50)</source>
        <translation>ALPHA e(50)</translation>
    </message>
    <message>
        <source>BETA e(50)</source>
        <translation>BETA e(50)</translation>
    </message>
    <message>
        <source>US -&gt; SI</source>
        <translation>US -&gt; SI</translation>
    </message>
    <message>
        <source>SI -&gt; US</source>
        <translation>SI -&gt; US</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>&amp;Handbuch</translation>
    </message>
    <message>
        <source>&amp;About Talvik</source>
        <translation>&amp;Über Talvik</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Control and evaluation of the Talvik air-sampling dosimeter for inhaled alpha and beta radioactivity.</source>
        <translation>Steuerung und Auswertung des Luftsammel-Dosimeters Talvik für inhalierte Alpha- und Beta-Radioaktivität.</translation>
    </message>
    <message>
        <source>User-ID</source>
        <comment>the short label beside the field</comment>
        <translation>Ben.-ID</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>[counts]</source>
        <translation>[Imp.]</translation>
    </message>
    <message>
        <source>No data</source>
        <translation>Keine Daten</translation>
    </message>
    <message>
        <source>Alpha spectrum in counts over %1 channels; no counts</source>
        <translation>Alpha-Spektrum in Impulsen über %1 Kanäle; keine Impulse</translation>
    </message>
    <message>
        <source>Alpha spectrum in counts over %1 channels; largest count %2 in channel %3</source>
        <translation>Alpha-Spektrum in Impulsen über %1 Kanäle; größte Impulszahl %2 in Kanal %3</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>No access to COM Port! Selected port available at this PC? No access by another application?</source>
        <translation>Kein Zugriff auf die COM-Schnittstelle! Gibt es die gewählte Schnittstelle an diesem PC? Greift ein anderes Programm darauf zu?</translation>
    </message>
    <message>
        <source>No response! Instrument connected? Right COM port? Cable OK?</source>
        <translation>Keine Antwort! Gerät angeschlossen? Richtige COM-Schnittstelle? Kabel in Ordnung?</translation>
    </message>
    <message>
        <source>Message frame error!</source>
        <translation>Fehler im Nachrichtenrahmen!</translation>
    </message>
    <message>
        <source>Unexpected response!</source>
        <translation>Unerwartete Antwort!</translation>
    </message>
    <message>
        <source>Unable to open file! Wrong file format!</source>
        <translation>Datei kann nicht geöffnet werden! Falsches Dateiformat!</translation>
    </message>
    <message>
        <source>Invalid operation! First start or stop measurement!</source>
        <translation>Ungültige Aktion! Zuerst die Messung starten oder beenden!</translation>
    </message>
    <message>
        <source>Modem access failed!</source>
        <translation>Zugriff auf das Modem fehlgeschlagen!</translation>
    </message>
    <message>
        <source>No access during 180 Minutes post exposure analysis!</source>
        <translation>Kein Zugriff während der 180-minütigen Nachauswertung nach der Exposition!</translation>
    </message>
    <message>
        <source>Access to ZigBee adapter failed!</source>
        <translation>Zugriff auf den ZigBee-Adapter fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Download cancelled. The instrument keeps its data: READ can fetch it later.</source>
        <translation>Übertragung abgebrochen. Das Gerät behält seine Daten: READ kann sie später abholen.</translation>
    </message>
</context>
<context>
    <name>NumberForms</name>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist keine gültige Gleitkommazahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
</context>
<context>
    <name>Operations</name>
    <message>
        <source>cannot be opened</source>
        <translation>kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Switch off</source>
        <translation>Ausschalten</translation>
    </message>
    <message>
        <source>You really want to switch the instrument?</source>
        <translation>Wollen Sie das Gerät wirklich ausschalten?</translation>
    </message>
    <message>
        <source>Start sample</source>
        <translation>Sammlung starten</translation>
    </message>
    <message>
        <source>You really want to clear data?</source>
        <translation>Wollen Sie die Daten wirklich löschen?</translation>
    </message>
    <message>
        <source>Stop sample</source>
        <translation>Sammlung beenden</translation>
    </message>
    <message>
        <source>You really want to stop sample?</source>
        <translation>Wollen Sie die Sammlung wirklich beenden?</translation>
    </message>
    <message>
        <source>Serial Number: </source>
        <translation>Seriennummer: </translation>
    </message>
    <message>
        <source>Elapsed Time: </source>
        <translation>Verstrichene Zeit: </translation>
    </message>
    <message>
        <source>Alpha Count Rate: </source>
        <translation>Alpha-Zählrate: </translation>
    </message>
    <message>
        <source>Beta Count Rate: </source>
        <translation>Beta-Zählrate: </translation>
    </message>
    <message>
        <source>Alpha Dose (1 min): </source>
        <translation>Alpha-Dosis (1 min): </translation>
    </message>
    <message>
        <source>Beta Dose (1 min): </source>
        <translation>Beta-Dosis (1 min): </translation>
    </message>
    <message>
        <source>Alpha Dose (Interval): </source>
        <translation>Alpha-Dosis (Intervall): </translation>
    </message>
    <message>
        <source>Beta Dose (Interval): </source>
        <translation>Beta-Dosis (Intervall): </translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>No alarm</source>
        <translation>Kein Alarm</translation>
    </message>
    <message>
        <source>Clock set to %1</source>
        <translation>Uhr gestellt auf %1</translation>
    </message>
    <message>
        <source>Instrument connected</source>
        <translation>Gerät verbunden</translation>
    </message>
    <message>
        <source>Instrument has been switched off.</source>
        <translation>Das Gerät wurde ausgeschaltet.</translation>
    </message>
    <message>
        <source>Sampling has been started.</source>
        <translation>Die Sammlung wurde gestartet.</translation>
    </message>
    <message>
        <source>Data transfer successful.</source>
        <translation>Datenübertragung erfolgreich.</translation>
    </message>
    <message>
        <source>Actual settings have been read from the instrument.</source>
        <translation>Die aktuellen Einstellungen wurden vom Gerät gelesen.</translation>
    </message>
    <message>
        <source>Actual settings have been witten to the instrument.</source>
        <translation>Die aktuellen Einstellungen wurden in das Gerät geschrieben.</translation>
    </message>
    <message>
        <source>No data available! Sampling period shorter than the pre-set storage interval.</source>
        <translation>Keine Daten vorhanden! Die Sammelzeit ist kürzer als das eingestellte Speicherintervall.</translation>
    </message>
    <message>
        <source>No data available! Wait for finishing the first storage interval.</source>
        <translation>Keine Daten vorhanden! Warten Sie das Ende des ersten Speicherintervalls ab.</translation>
    </message>
</context>
<context>
    <name>Plots</name>
    <message>
        <source>The PDF could not be started.</source>
        <translation>Das PDF ließ sich nicht beginnen.</translation>
    </message>
    <message>
        <source>The PDF could not be finished.</source>
        <translation>Das PDF ließ sich nicht abschließen.</translation>
    </message>
    <message>
        <source>Cannot write plot</source>
        <translation>Diagramm kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The name must end in .png, .svg or .pdf.</source>
        <translation>Der Name muss auf .png, .svg oder .pdf enden.</translation>
    </message>
    <message>
        <source>The plot has no size.</source>
        <translation>Das Diagramm hat keine Größe.</translation>
    </message>
    <message>
        <source>Cannot write file</source>
        <translation>Datei kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The printer could not be started.</source>
        <translation>Der Drucker ließ sich nicht starten.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save as PNG...</source>
        <translation>Als PNG speichern...</translation>
    </message>
    <message>
        <source>PNG image (*.png)|*.png</source>
        <translation>PNG-Bild (*.png)|*.png</translation>
    </message>
    <message>
        <source>Save as SVG...</source>
        <translation>Als SVG speichern...</translation>
    </message>
    <message>
        <source>SVG drawing (*.svg)|*.svg</source>
        <translation>SVG-Zeichnung (*.svg)|*.svg</translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation>Als PDF speichern...</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)|*.pdf</source>
        <translation>PDF-Dokument (*.pdf)|*.pdf</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Drucken...</translation>
    </message>
    <message>
        <source>The plot file&apos;s name must end in .png, .svg or .pdf: %1</source>
        <translation>Der Name der Diagrammdatei muss auf .png, .svg oder .pdf enden: %1</translation>
    </message>
    <message>
        <source>A plot can be at most %1 pixels wide and high.</source>
        <translation>Ein Diagramm kann höchstens %1 Pixel breit und hoch sein.</translation>
    </message>
    <message>
        <source>A filter analysis has no view &quot;%1&quot;.</source>
        <translation>Eine Filteranalyse hat keine Ansicht „%1“.</translation>
    </message>
    <message>
        <source>Unknown view &quot;%1&quot;; the views are: %2</source>
        <translation>Unbekannte Ansicht „%1“; die Ansichten sind: %2</translation>
    </message>
</context>
<context>
    <name>Ports</name>
    <message>
        <source>%1: only its owner %2 may open it</source>
        <translation>%1: nur sein Eigentümer %2 darf es öffnen</translation>
    </message>
    <message>
        <source>%1: %2 is in the group %3, but this login is not yet; log out and in again</source>
        <translation>%1: %2 ist in der Gruppe %3, diese Anmeldung aber noch nicht; ab- und wieder anmelden</translation>
    </message>
    <message>
        <source>%1: the device belongs to the group %2; to join it: sudo usermod -aG %2 %3, then log out and in again</source>
        <translation>%1: das Gerät gehört der Gruppe %2; um ihr beizutreten: sudo usermod -aG %2 %3, dann ab- und wieder anmelden</translation>
    </message>
    <message>
        <source>held by another program: %1</source>
        <translation>von einem anderen Programm belegt: %1</translation>
    </message>
    <message>
        <source>held by another program (%1)</source>
        <translation>von einem anderen Programm belegt (%1)</translation>
    </message>
</context>
<context>
    <name>Presentation</name>
    <message>
        <source>Filter Analysis</source>
        <translation>Filteranalyse</translation>
    </message>
    <message>
        <source>Sampling with Pump</source>
        <translation>Sammlung mit Pumpe</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is too large for a dose coefficient</source>
        <translation>„%1“ ist zu groß für einen Dosiskoeffizienten</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
    <message>
        <source>a number such as %1, with &apos;%2&apos; as the decimal separator</source>
        <translation>eine Zahl wie %1, mit „%2“ als Dezimaltrennzeichen</translation>
    </message>
    <message>
        <source>a whole number such as %1</source>
        <translation>eine ganze Zahl wie %1</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.
Type %3.</source>
        <translation>%1 kann nicht gelesen werden: %2.
Geben Sie %3 ein.</translation>
    </message>
</context>
<context>
    <name>ProgramInfo</name>
    <message>
        <source>Report bugs to: %1</source>
        <translation>Fehler melden an: %1</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2
Siehe „%1 --help“.
</translation>
    </message>
</context>
<context>
    <name>Register</name>
    <message>
        <source>Cannot open the register %1: %2</source>
        <translation>Das Register %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The register was opened for reading.</source>
        <translation>Das Register wurde zum Lesen geöffnet.</translation>
    </message>
    <message>
        <source>The register is not open.</source>
        <translation>Das Register ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>There is no register at &quot;%1&quot;; a scan or talvik-register init makes one.</source>
        <translation>Unter „%1“ gibt es kein Register; ein Scan oder talvik-register init legt eines an.</translation>
    </message>
    <message>
        <source>Unable to create directory &quot;%1&quot;.</source>
        <translation>Der Ordner „%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The Qt SQL driver %1 is not installed (Debian package %2).</source>
        <translation>Der Qt-SQL-Treiber %1 ist nicht installiert (Debian-Paket %2).</translation>
    </message>
    <message>
        <source>Cannot keep this PC&apos;s identity in &quot;%1&quot;: its lock file cannot be taken.</source>
        <translation>Die Kennung dieses PCs kann nicht in „%1“ gehalten werden: Seine Sperrdatei lässt sich nicht belegen.</translation>
    </message>
    <message>
        <source>Cannot keep this PC&apos;s identity in &quot;%1&quot;: the file cannot be written.</source>
        <translation>Die Kennung dieses PCs kann nicht in „%1“ gehalten werden: Die Datei lässt sich nicht schreiben.</translation>
    </message>
    <message>
        <source>same instrument and start, different data</source>
        <translation>gleiches Gerät und gleicher Beginn, verschiedene Daten</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a PostgreSQL address: %2</source>
        <translation>„%1“ ist keine PostgreSQL-Adresse: %2</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr</translation>
    </message>
    <message>
        <source>the database&apos;s name is too long for its roles&apos; names (%1 bytes at most)</source>
        <translation>der Name der Datenbank ist zu lang für die Namen ihrer Rollen (höchstens %1 Bytes)</translation>
    </message>
    <message>
        <source>its schema version %1 is newer than this program&apos;s (%2); use a newer talvik-register</source>
        <translation>seine Schemaversion %1 ist neuer als die dieses Programms (%2); verwenden Sie ein neueres talvik-register</translation>
    </message>
    <message>
        <source>it holds no register yet; a scan or talvik-register init makes one</source>
        <translation>es enthält noch kein Register; ein Scan oder talvik-register init legt eines an</translation>
    </message>
</context>
<context>
    <name>RegisterCommandLine</name>
    <message>
        <source>Usage: talvik-register [--register ADDRESS]
       talvik-register [--register ADDRESS] init
       talvik-register [--register ADDRESS] scan [--forget-missing] [--quiet]
                       [DIR...]
       talvik-register [--register ADDRESS] report [--user N] [--year Y]
                       [--format tsv|csv|xlsx] [--output FILE]
       talvik-register [--register ADDRESS] list --user N [--year Y]
                       [--format tsv|csv|xlsx] [--output FILE]
       talvik-register [--register ADDRESS] statement --user N --year Y
                       [--output FILE.pdf]
       talvik-register [--register ADDRESS] statement [--user N...] --year Y
                       --output-dir DIR
       talvik-register [--register ADDRESS] set investigation-level MSV
       talvik-register [--register ADDRESS] grant scanner|officer|auditor|web
                       ROLE
       talvik-register [--register ADDRESS] grant worker ROLE --user N
       talvik-register [--register ADDRESS] serve [--listen ADDR:PORT]
                       [--tls-cert FILE --tls-key FILE] [--units si|us]
       talvik-register --help | --version

The dose register: every worker&apos;s committed dose per calendar year, from the
data files under DATA/ in the current folder. The files stay as they are; the
register is an index of them that can be deleted and rebuilt by a scan at any
time. Without a command the window opens and scans for new and changed files.

  init              make the register, or bring an older one up to date; a
                    scan and set do the same, report, list and statement
                    never write to it
  scan [DIR...]     read the new and changed data files under DATA/, the
                    folders added on this PC in the window&apos;s settings and
                    the folders given, and forget the files that are gone
                    from them; damaged files are listed on standard error
                    with the reason and skipped; a file or folder that
                    cannot be read keeps what it registered and is named,
                    and so are measurements of one instrument and start
                    that are no copies of each other
  --forget-missing  scan: forget the files that are gone even when they are
                    more than a tenth of what this PC registered (else they
                    are kept)
  --quiet           scan: no progress bar on a terminal
  report            one line per worker and year: user_id, year,
                    measurements, alpha_uSv, beta_uSv, total_uSv, alpha_bdl,
                    beta_bdl, five_year_uSv, status (ok, investigate,
                    over-annual, over-five-year)
  list --user N     the measurements that make up a worker&apos;s doses
  statement         a worker&apos;s yearly dose statement as a PDF/A-1b document:
                    each measurement, the year&apos;s and the five years&apos; sums
                    against the limits, the status and places to sign;
                    by default talvik-dose-statement-N-Y.pdf in the current
                    folder; with --output-dir one for each --user given, or
                    for every worker with measurements in the year
  set investigation-level MSV
                    the site&apos;s investigation level in mSv per year (default
                    6), kept in the register so that every PC reports
                    against it
  grant KIND ROLE   on PostgreSQL, what a login role may do, enforced by the
                    server: scanner (a PC that scans), officer (reads all,
                    sets the investigation level), auditor (reads all),
                    worker (reads only the rows of the user ID of --user N),
                    web (no rights of its own; may take the role of each
                    officer, auditor and worker); run by the register&apos;s owner
  serve             the register&apos;s read-only web view and its JSON API under
                    /api/v1/; SQLite: on the loopback address to the user
                    who started it, who opens the address it prints;
                    PostgreSQL: each person logs in with their role
  --listen ADDR:PORT
                    serve: where (default 127.0.0.1:8470, [::1]:PORT for
                    IPv6); an address off the loopback needs TLS
  --tls-cert FILE   serve: the certificate chain (PEM)
  --tls-key FILE    serve: its private key (PEM)
  --units si|us     serve: the units of the pages whose address names none
                    (default si); each page links to the other units

  --format tsv      report and list as text for the terminal, tab-separated
                    (the default)
  --format csv      for scripts: comma-separated (RFC 4180), UTF-8, &apos;.&apos;
                    decimals
  --format xlsx     for spreadsheets: a workbook with the CSV&apos;s columns, doses
                    as numbers and times as dates, which a spreadsheet in any
                    language reads alike (a German import of the CSV reads
                    5.714 as 5714); needs --output
  --output FILE     write the report, list or statement to FILE instead of
                    standard output (or the statement&apos;s own name); an older
                    FILE stays as it was when it cannot be written
  --output-dir DIR  statement: write each worker&apos;s statement into DIR
  --register ADDRESS
                    the register: an SQLite file (default
                    DATA/register.sqlite), or postgresql://USER@HOST/DATABASE
                    for one shared by several PCs; the environment variable
                    TALVIK_REGISTER gives a default, and the window remembers
                    the one chosen in its settings
  -h, --help        this text
  --version         the program&apos;s version

Options take their value after a space or an equals sign (--user=17).
Exit status: 0 on success, 64 wrong usage, 74 the register or a file cannot
be read or written, 75 a scan that could not look at everything (a folder or
file that cannot be read, a folder that is not there, files not forgotten
without --forget-missing): what the register had from them is kept.

</source>
        <translation>Aufruf: talvik-register [--register ADRESSE]
        talvik-register [--register ADRESSE] init
        talvik-register [--register ADRESSE] scan [--forget-missing] [--quiet]
                        [ORDNER...]
        talvik-register [--register ADRESSE] report [--user N] [--year J]
                        [--format tsv|csv|xlsx] [--output DATEI]
        talvik-register [--register ADRESSE] list --user N [--year J]
                        [--format tsv|csv|xlsx] [--output DATEI]
        talvik-register [--register ADRESSE] statement --user N --year J
                        [--output DATEI.pdf]
        talvik-register [--register ADRESSE] statement [--user N...] --year J
                        --output-dir ORDNER
        talvik-register [--register ADRESSE] set investigation-level MSV
        talvik-register [--register ADRESSE] grant scanner|officer|auditor|web
                        ROLLE
        talvik-register [--register ADRESSE] grant worker ROLLE --user N
        talvik-register [--register ADRESSE] serve [--listen ADR:PORT]
                        [--tls-cert DATEI --tls-key DATEI] [--units si|us]
        talvik-register --help | --version

Das Dosisregister: die Folgedosis jeder beschäftigten Person je Kalenderjahr,
aus den Datendateien unter DATA/ im aktuellen Ordner. Die Dateien bleiben, wie
sie sind; das Register ist ein Verzeichnis von ihnen, das jederzeit gelöscht und
durch einen Scan neu aufgebaut werden kann. Ohne Befehl öffnet sich das Fenster
und sucht nach neuen und geänderten Dateien.

  init              das Register anlegen oder ein älteres auf den neuen Stand
                    bringen; scan und set tun dasselbe, report, list und
                    statement schreiben nie
  scan [ORDNER...]  die neuen und geänderten Datendateien unter DATA/, in den
                    Ordnern, die in den Einstellungen des Fensters auf diesem PC
                    hinzugefügt wurden, und in den angegebenen Ordnern lesen und
                    die Dateien vergessen, die dort nicht mehr sind; beschädigte
                    Dateien werden auf der Standardfehlerausgabe mit dem Grund
                    genannt und übersprungen; eine Datei oder ein Ordner, die
                    sich nicht lesen lassen, behalten, was registriert war, und
                    werden genannt, ebenso Messungen eines Geräts und Starts,
                    die keine Kopien voneinander sind
  --forget-missing  scan: die verschwundenen Dateien auch dann vergessen, wenn
                    sie mehr als ein Zehntel dessen sind, was dieser PC
                    registriert hat (sonst bleiben sie)
  --quiet           scan: kein Fortschrittsbalken im Terminal
  report            eine Zeile je Person und Jahr: user_id, year, measurements,
                    alpha_uSv, beta_uSv, total_uSv, alpha_bdl, beta_bdl,
                    five_year_uSv, status (ok, investigate, over-annual,
                    over-five-year)
  list --user N     die Messungen, aus denen sich die Dosen einer Person
                    zusammensetzen
  statement         die Dosisbescheinigung einer Person für ein Jahr als
                    PDF/A-1b:
                    jede Messung, die Summen des Jahres und der fünf Jahre
                    gegen die Grenzwerte, der Status und Platz für die
                    Unterschriften; als talvik-dose-statement-N-J.pdf im
                    aktuellen Ordner; mit --output-dir eine je angegebenem
                    --user oder für jede Person mit Messungen im Jahr
  set investigation-level MSV
                    die Untersuchungsschwelle des Standorts in mSv je Jahr
                    (Vorgabe 6), im Register gehalten, damit jeder PC gegen sie
                    berichtet
  grant ART ROLLE   bei PostgreSQL, was eine Anmelderolle darf, vom Server
                    durchgesetzt: scanner (ein PC, der scannt), officer (liest
                    alles, setzt die Untersuchungsschwelle), auditor (liest
                    alles), worker (liest nur die Zeilen der Benutzer-ID von
                    --user N), web (keine eigenen Rechte; darf die Rolle jedes
                    officer, auditor und worker annehmen); vom Eigentümer des
                    Registers auszuführen
  serve             die schreibgeschützte Web-Ansicht des Registers und ihre
                    JSON-API unter /api/v1/; SQLite: auf der Loopback-Adresse
                    für den Benutzer, der sie gestartet hat und die ausgegebene
                    Adresse öffnet; PostgreSQL: jede Person meldet sich mit
                    ihrer Rolle an
  --listen ADR:PORT serve: wo (Vorgabe 127.0.0.1:8470, [::1]:PORT für IPv6);
                    eine Adresse außerhalb der Loopback-Adresse braucht TLS
  --tls-cert DATEI  serve: die Zertifikatskette (PEM)
  --tls-key DATEI   serve: ihr privater Schlüssel (PEM)
  --units si|us     serve: die Einheiten der Seiten, deren Adresse keine nennt
                    (Vorgabe si); jede Seite verweist auf die anderen Einheiten

  --format tsv      report und list als Text für das Terminal, durch
                    Tabulatoren getrennt (Vorgabe)
  --format csv      für Skripte: durch Kommas getrennt (RFC 4180), UTF-8, &apos;.&apos;
                    als Dezimaltrennzeichen
  --format xlsx     für Tabellenkalkulationen: eine Arbeitsmappe mit den
                    Spalten der CSV, Dosen als Zahlen und Zeiten als Datum, die
                    eine Tabellenkalkulation in jeder Sprache gleich liest (ein
                    deutscher Import der CSV liest 5.714 als 5714); braucht
                    --output
  --output DATEI    den Bericht, die Liste oder die Bescheinigung statt auf die
                    Standardausgabe (oder unter dem eigenen Namen der
                    Bescheinigung) nach DATEI schreiben; eine ältere DATEI
                    bleibt, wie sie war, wenn sie sich nicht schreiben lässt
  --output-dir ORDNER
                    statement: die Bescheinigung jeder Person in ORDNER
  --register ADRESSE
                    das Register: eine SQLite-Datei (Vorgabe
                    DATA/register.sqlite) oder postgresql://USER@HOST/DATABASE
                    für eines, das sich mehrere PCs teilen; die
                    Umgebungsvariable TALVIK_REGISTER gibt eine Vorgabe, und
                    das Fenster merkt sich das gewählte in seinen Einstellungen
  -h, --help        dieser Text
  --version         die Version des Programms

Optionen nehmen ihren Wert nach einem Leerzeichen oder Gleichheitszeichen
(--user=17).
Exit-Status: 0 bei Erfolg, 64 falscher Aufruf, 74 das Register oder eine Datei
lässt sich nicht lesen oder schreiben, 75 ein Scan, der nicht alles ansehen
konnte (ein Ordner oder eine Datei, die sich nicht lesen lassen, ein Ordner, den
es nicht gibt, Dateien, die ohne --forget-missing nicht vergessen wurden): Was
das Register von ihnen hatte, bleibt erhalten.

</translation>
    </message>
    <message>
        <source>--%1 takes a whole number from %2 to %3, not &apos;%4&apos;</source>
        <translation>--%1 nimmt eine ganze Zahl von %2 bis %3, nicht „%4“</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unbekannter Befehl „%1“</translation>
    </message>
    <message>
        <source>--%1 needs a command: %2</source>
        <translation>--%1 braucht einen Befehl: %2</translation>
    </message>
    <message>
        <source>%1 takes no --%2 (it goes with %3)</source>
        <translation>%1 nimmt kein --%2 (es gehört zu %3)</translation>
    </message>
    <message>
        <source>--%1 is given more than once</source>
        <translation>--%1 ist mehr als einmal angegeben</translation>
    </message>
    <message>
        <source>--user is given more than once; only statement takes several</source>
        <translation>--user ist mehr als einmal angegeben; nur statement nimmt mehrere</translation>
    </message>
    <message>
        <source>--format takes tsv, csv or xlsx</source>
        <translation>--format nimmt tsv, csv oder xlsx</translation>
    </message>
    <message>
        <source>--%1 needs a name</source>
        <translation>--%1 braucht einen Namen</translation>
    </message>
    <message>
        <source>set takes: investigation-level MSV</source>
        <translation>set nimmt: investigation-level MSV</translation>
    </message>
    <message>
        <source>the investigation level is a number of mSv above 0, not &apos;%1&apos;</source>
        <translation>die Untersuchungsschwelle ist eine Zahl von mSv über 0, nicht „%1“</translation>
    </message>
    <message>
        <source>grant takes: %1 ROLE</source>
        <translation>grant nimmt: %1 ROLLE</translation>
    </message>
    <message>
        <source>grant worker takes --user N, the others neither --user nor --year</source>
        <translation>grant worker nimmt --user N, die anderen weder --user noch --year</translation>
    </message>
    <message>
        <source>%1 takes no operand &apos;%2&apos;</source>
        <translation>%1 nimmt keinen Operanden „%2“</translation>
    </message>
    <message>
        <source>list needs --user N</source>
        <translation>list braucht --user N</translation>
    </message>
    <message>
        <source>statement needs --year Y</source>
        <translation>statement braucht --year J</translation>
    </message>
    <message>
        <source>give --output FILE for one statement or --output-dir DIR for several</source>
        <translation>geben Sie --output DATEI für eine Bescheinigung oder --output-dir ORDNER für mehrere an</translation>
    </message>
    <message>
        <source>statement needs --user N, or --output-dir DIR for several workers</source>
        <translation>statement braucht --user N oder --output-dir ORDNER für mehrere Personen</translation>
    </message>
    <message>
        <source>--format xlsx writes a workbook for spreadsheets: give --output FILE.xlsx</source>
        <translation>--format xlsx schreibt eine Arbeitsmappe für Tabellenkalkulationen: geben Sie --output DATEI.xlsx an</translation>
    </message>
    <message>
        <source>not scanned %1: the folder is not there</source>
        <translation>nicht gescannt %1: den Ordner gibt es nicht</translation>
    </message>
    <message>
        <source>%1 of %2 files</source>
        <translation>%1 von %2 Dateien</translation>
    </message>
    <message>
        <source>looking for data files</source>
        <translation>Datendateien werden gesucht</translation>
    </message>
    <message>
        <source>, %1 files/s</source>
        <translation>, %1 Dateien/s</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>skipped %1: %2</source>
        <translation>übersprungen %1: %2</translation>
    </message>
    <message>
        <source>kept %1: %2; what it registered stays</source>
        <translation>behalten %1: %2; was sie registriert hat, bleibt</translation>
    </message>
    <message>
        <source>not read %1: %2; the %3 files registered below it are kept</source>
        <translation>nicht gelesen %1: %2; die %3 darunter registrierten Dateien bleiben</translation>
    </message>
    <message>
        <source>not forgotten: %1 registered files are no longer there, more than a tenth of the %2 this PC registered; they stay until a scan with --forget-missing</source>
        <translation>nicht vergessen: %1 registrierte Dateien sind nicht mehr da, mehr als ein Zehntel der %2, die dieser PC registriert hat; sie bleiben bis zu einem Scan mit --forget-missing</translation>
    </message>
    <message>
        <source>not there %1</source>
        <translation>nicht da %1</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... und %1 weitere</translation>
    </message>
    <message>
        <source>warning: serial number %1, start %2: %3 (%4 measurements, users %5)</source>
        <translation>Warnung: Seriennummer %1, Beginn %2: %3 (%4 Messungen, Benutzer %5)</translation>
    </message>
    <message>
        <source>granted %1 to %2 (user ID %3) on %4</source>
        <translation>%1 an %2 (Benutzer-ID %3) vergeben auf %4</translation>
    </message>
    <message>
        <source>granted %1 to %2 on %3</source>
        <translation>%1 an %2 vergeben auf %3</translation>
    </message>
    <message>
        <source>no worker has measurements in %1</source>
        <translation>keine Person hat Messungen in %1</translation>
    </message>
    <message>
        <source>%1: the folder cannot be made</source>
        <translation>%1: der Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>user %1 has no measurement registered in %2; the statement says so</source>
        <translation>Benutzer %1 hat keine Messung in %2 registriert; die Bescheinigung sagt es</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>statements are drawn by the program talvik-register</source>
        <translation>Bescheinigungen zeichnet das Programm talvik-register</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder</source>
        <translation>„%1“ ist kein Ordner</translation>
    </message>
    <message>
        <source>grant: roles are kept by a PostgreSQL server; an SQLite register is guarded by its file&apos;s permissions</source>
        <translation>grant: Rollen führt ein PostgreSQL-Server; ein SQLite-Register schützen die Rechte seiner Datei</translation>
    </message>
    <message>
        <source>The register %1 is ready (schema version %2).</source>
        <translation>Das Register %1 ist bereit (Schemaversion %2).</translation>
    </message>
    <message>
        <source>Try &apos;talvik-register --help&apos; for more information.</source>
        <translation>Mehr mit „talvik-register --help“.</translation>
    </message>
    <message>
        <source>serve takes no operand &apos;%1&apos;</source>
        <translation>serve nimmt keinen Operanden „%1“</translation>
    </message>
    <message>
        <source>--listen takes ADDRESS:PORT (127.0.0.1:8470, [::1]:8470), not &apos;%1&apos;</source>
        <translation>--listen nimmt ADRESSE:PORT (127.0.0.1:8470, [::1]:8470), nicht „%1“</translation>
    </message>
    <message>
        <source>--tls-cert and --tls-key go together</source>
        <translation>--tls-cert und --tls-key gehören zusammen</translation>
    </message>
    <message>
        <source>an SQLite register is served on the loopback address only (127.0.0.1 or ::1), not %1</source>
        <translation>ein SQLite-Register wird nur auf der Loopback-Adresse (127.0.0.1 oder ::1) bereitgestellt, nicht auf %1</translation>
    </message>
    <message>
        <source>off the loopback address the register is served over TLS only: give --tls-cert and --tls-key</source>
        <translation>außerhalb der Loopback-Adresse wird das Register nur über TLS bereitgestellt: geben Sie --tls-cert und --tls-key an</translation>
    </message>
    <message>
        <source>Serving the register %1 at %2</source>
        <translation>Das Register %1 wird bereitgestellt unter %2</translation>
    </message>
    <message>
        <source>Serving the register %1 to this user at</source>
        <translation>Das Register %1 wird diesem Benutzer bereitgestellt unter</translation>
    </message>
    <message>
        <source>Stop with Ctrl+C.</source>
        <translation>Beenden mit Strg+C.</translation>
    </message>
    <message>
        <source>--units takes si or us, not &apos;%1&apos;</source>
        <translation>--units nimmt si oder us, nicht &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>RegisterScan</name>
    <message>
        <source>the folder is not there</source>
        <translation>den Ordner gibt es nicht</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>sie hat sich beim Lesen geändert</translation>
    </message>
    <message>
        <source>Scan cancelled while looking for data files.</source>
        <translation>Scan abgebrochen während der Suche nach Datendateien.</translation>
    </message>
    <message>
        <source>Scan cancelled: %1 of %2 done: %3 read, %4 skipped, %5 kept, %6 forgotten; the next scan does the rest.</source>
        <translation>Scan abgebrochen: %1 von %2 erledigt: %3 gelesen, %4 übersprungen, %5 behalten, %6 vergessen; der nächste Scan erledigt den Rest.</translation>
    </message>
    <message>
        <source>%1 new, changed or gone file</source>
        <translation>%1 neuen, geänderten oder verschwundenen Datei</translation>
    </message>
    <message>
        <source>%1 new, changed or gone files</source>
        <translation>%1 neuen, geänderten oder verschwundenen Dateien</translation>
    </message>
    <message>
        <source> (%1 as before)</source>
        <translation> (%1 wie zuvor)</translation>
    </message>
    <message>
        <source>%1: %2 read, %3 unchanged, %4 skipped%5, %6 kept; %7 not found: %8 forgotten, %9 kept</source>
        <translation>%1: %2 gelesen, %3 unverändert, %4 übersprungen%5, %6 behalten; %7 nicht gefunden: %8 vergessen, %9 behalten</translation>
    </message>
    <message>
        <source>%1 data file</source>
        <translation>%1 Datendatei</translation>
    </message>
    <message>
        <source>%1 data files</source>
        <translation>%1 Datendateien</translation>
    </message>
    <message>
        <source>%1 registered file</source>
        <translation>%1 registrierte Datei</translation>
    </message>
    <message>
        <source>%1 registered files</source>
        <translation>%1 registrierte Dateien</translation>
    </message>
    <message>
        <source>the name cannot be represented: it holds one of the characters U+EF80 to U+EFFF, which this program uses for bytes that are no UTF-8; rename the file</source>
        <translation>der Name lässt sich nicht darstellen: Er enthält eines der Zeichen U+EF80 bis U+EFFF, die dieses Programm für Bytes verwendet, die kein UTF-8 sind; benennen Sie die Datei um</translation>
    </message>
    <message>
        <source>SHA-256 is not available</source>
        <translation>SHA-256 ist nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>RegisterSettings</name>
    <message>
        <source>Register Settings</source>
        <translation>Register-Einstellungen</translation>
    </message>
    <message>
        <source>Investigation level of the site</source>
        <translation>Untersuchungsschwelle des Standorts</translation>
    </message>
    <message>
        <source>&amp;Investigation level:</source>
        <translation>Untersuchungssch&amp;welle:</translation>
    </message>
    <message>
        <source>Kept in the register: every PC of the site reports against it.</source>
        <translation>Im Register gehalten: Jeder PC des Standorts berichtet gegen sie.</translation>
    </message>
    <message>
        <source>Units shown</source>
        <translation>Angezeigte Einheiten</translation>
    </message>
    <message>
        <source>&amp;SI: mSv for years, µSv for measurements</source>
        <translation>&amp;SI: mSv für Jahre, µSv für Messungen</translation>
    </message>
    <message>
        <source>&amp;US: mrem (1 mSv = 100 mrem)</source>
        <translation>&amp;US: mrem (1 mSv = 100 mrem)</translation>
    </message>
    <message>
        <source>Exports and the command line&apos;s report stay in µSv.</source>
        <translation>Exporte und der Bericht der Kommandozeile bleiben in µSv.</translation>
    </message>
    <message>
        <source>Folders this PC scans besides DATA/</source>
        <translation>Ordner, die dieser PC neben DATA/ scannt</translation>
    </message>
    <message>
        <source>a folder of data files</source>
        <translation>ein Ordner mit Datendateien</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Fol&amp;der:</source>
        <translation>&amp;Ordner:</translation>
    </message>
    <message>
        <source>Added &amp;folders:</source>
        <translation>Hin&amp;zugefügte Ordner:</translation>
    </message>
    <message>
        <source>Folder to scan</source>
        <translation>Zu scannender Ordner</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>Durchsu&amp;chen...</translation>
    </message>
    <message>
        <source>Re&amp;gister:</source>
        <translation>Re&amp;gister:</translation>
    </message>
    <message>
        <source>Register file</source>
        <translation>Registerdatei</translation>
    </message>
    <message>
        <source>SQLite register (*.sqlite);;All files (*)</source>
        <translation>SQLite-Register (*.sqlite);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Investigation level</source>
        <translation>Untersuchungsschwelle</translation>
    </message>
    <message>
        <source>The dose in a year above which a worker&apos;s dose is to be investigated</source>
        <translation>Die Dosis in einem Jahr, über der die Dosis einer Person zu untersuchen ist</translation>
    </message>
    <message>
        <source>Show doses in SI units</source>
        <translation>Dosen in SI-Einheiten zeigen</translation>
    </message>
    <message>
        <source>Show doses in US units</source>
        <translation>Dosen in US-Einheiten zeigen</translation>
    </message>
    <message>
        <source>Added folders</source>
        <translation>Hinzugefügte Ordner</translation>
    </message>
    <message>
        <source>The folders this PC scans besides DATA/</source>
        <translation>Die Ordner, die dieser PC neben DATA/ scannt</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>A folder to add; Enter adds it</source>
        <translation>Ein hinzuzufügender Ordner; Eingabe fügt ihn hinzu</translation>
    </message>
    <message>
        <source>Add the folder typed</source>
        <translation>Den eingegebenen Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Choose a folder to add</source>
        <translation>Einen hinzuzufügenden Ordner wählen</translation>
    </message>
    <message>
        <source>Remove the chosen folder from the list</source>
        <translation>Den gewählten Ordner aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Choose an SQLite register file</source>
        <translation>Eine SQLite-Registerdatei wählen</translation>
    </message>
    <message>
        <source>The investigation level is a dose above 0.</source>
        <translation>Die Untersuchungsschwelle ist eine Dosis über 0.</translation>
    </message>
    <message>
        <source>Data folder</source>
        <translation>Datenordner</translation>
    </message>
    <message>
        <source>Br&amp;owse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Da&amp;ta folder:</source>
        <translation>Daten&amp;ordner:</translation>
    </message>
    <message>
        <source>The folder DATA that talvik saves the measurements into, with its USER_ID_ folders. Empty: %1, in the folder the program started in.</source>
        <translation>Der Ordner DATA, in den talvik die Messungen speichert, mit seinen Ordnern USER_ID_. Leer: %1, im Ordner, in dem das Programm gestartet wurde.</translation>
    </message>
    <message>
        <source>An SQLite file, or postgresql://USER@HOST/DATABASE for the register the PCs of a site share. Empty: register.sqlite in the data folder.</source>
        <translation>Eine SQLite-Datei oder postgresql://USER@HOST/DATABASE für das Register, das sich die PCs eines Standorts teilen. Leer: register.sqlite im Datenordner.</translation>
    </message>
    <message>
        <source>Choose the data folder</source>
        <translation>Den Datenordner wählen</translation>
    </message>
    <message>
        <source>--register names the register of this run.</source>
        <translation>--register nennt das Register dieses Aufrufs.</translation>
    </message>
    <message>
        <source>%1 names the register of this run.</source>
        <translation>%1 nennt das Register dieses Aufrufs.</translation>
    </message>
    <message>
        <source>%1 per year</source>
        <translation>%1 pro Jahr</translation>
    </message>
</context>
<context>
    <name>RegisterWindow</name>
    <message>
        <source>Investigation level</source>
        <translation>Untersuchungsschwelle</translation>
    </message>
    <message>
        <source>Annual limit</source>
        <translation>Jahresgrenzwert</translation>
    </message>
    <message>
        <source>User %1, %2: %3</source>
        <translation>Benutzer-ID %1, %2: %3</translation>
    </message>
    <message>
        <source>No year chosen</source>
        <translation>Kein Jahr gewählt</translation>
    </message>
    <message>
        <source>Cumulative dose</source>
        <translation>Aufsummierte Dosis</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>&amp;Handbuch</translation>
    </message>
    <message>
        <source>&amp;About Talvik Dose Register</source>
        <translation>&amp;Über Talvik Dosisregister</translation>
    </message>
    <message>
        <source>The dose register of the Talvik dosimeter&apos;s measurements: every worker&apos;s committed dose per year and over five years against the limits.</source>
        <translation>Das Dosisregister der Messungen des Talvik-Dosimeters: die Folgedosis jeder beschäftigten Person je Jahr und über fünf Jahre gegenüber den Grenzwerten.</translation>
    </message>
    <message>
        <source>Above the annual limit of %1</source>
        <translation>Über dem Jahresgrenzwert von %1</translation>
    </message>
    <message>
        <source>Above the limit of %1 in five years</source>
        <translation>Über dem Grenzwert von %1 in fünf Jahren</translation>
    </message>
    <message>
        <source>Above the investigation level of %1 in the year</source>
        <translation>Über der Untersuchungsschwelle von %1 im Jahr</translation>
    </message>
    <message>
        <source>Below the investigation level of %1 and the limits</source>
        <translation>Unter der Untersuchungsschwelle von %1 und den Grenzwerten</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Benutzer-ID</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Alpha [%1]</source>
        <translation>Alpha [%1]</translation>
    </message>
    <message>
        <source>Beta [%1]</source>
        <translation>Beta [%1]</translation>
    </message>
    <message>
        <source>Total [%1]</source>
        <translation>Summe [%1]</translation>
    </message>
    <message>
        <source>Five years [%1]</source>
        <translation>Fünf Jahre [%1]</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Messungen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennr.</translation>
    </message>
    <message>
        <source>Intervals</source>
        <translation>Intervalle</translation>
    </message>
    <message>
        <source>Below detection limit</source>
        <translation>Unter Nachweisgrenze</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>&amp;Register</source>
        <translation>&amp;Register</translation>
    </message>
    <message>
        <source>&amp;Scan again</source>
        <translation>Erneut &amp;scannen</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>Se&amp;ttings...</source>
        <translation>Einstellun&amp;gen...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Find user ID</source>
        <translation>Benutzer-ID &amp;suchen</translation>
    </message>
    <message>
        <source>&amp;US units</source>
        <translation>&amp;US-Einheiten</translation>
    </message>
    <message>
        <source>Read the new and changed data files</source>
        <translation>Die neuen und geänderten Datendateien lesen</translation>
    </message>
    <message>
        <source>Save what the page shows for a spreadsheet (.xlsx) or a script (.csv)</source>
        <translation>Speichern, was die Seite zeigt, für eine Tabellenkalkulation (.xlsx) oder ein Skript (.csv)</translation>
    </message>
    <message>
        <source>all</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>&amp;User ID:</source>
        <translation>Benutzer-&amp;ID:</translation>
    </message>
    <message>
        <source>&amp;Year:</source>
        <translation>&amp;Jahr:</translation>
    </message>
    <message>
        <source>&amp;Workers</source>
        <translation>&amp;Beschäftigte</translation>
    </message>
    <message>
        <source>&amp;Measurements</source>
        <translation>&amp;Messungen</translation>
    </message>
    <message>
        <source>Wor&amp;ker:</source>
        <translation>&amp;Person:</translation>
    </message>
    <message>
        <source>&amp;One worker</source>
        <translation>&amp;Eine Person</translation>
    </message>
    <message>
        <source>&amp;Skipped files</source>
        <translation>Übe&amp;rsprungene Dateien</translation>
    </message>
    <message>
        <source>%v of %m files</source>
        <translation>%v von %m Dateien</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Stop the scan; the files it stored stay registered</source>
        <translation>Den Scan abbrechen; die schon gespeicherten Dateien bleiben registriert</translation>
    </message>
    <message>
        <source>Show the workers whose user ID begins with these digits</source>
        <translation>Die Beschäftigten zeigen, deren Benutzer-ID mit diesen Ziffern beginnt</translation>
    </message>
    <message>
        <source>The calendar year the table shows, or all years</source>
        <translation>Das Kalenderjahr, das die Tabelle zeigt, oder alle Jahre</translation>
    </message>
    <message>
        <source>Workers</source>
        <translation>Beschäftigte</translation>
    </message>
    <message>
        <source>Each worker&apos;s dose in the year, the five years to it and the status against the limits; Enter opens the worker</source>
        <translation>Die Dosis jeder Person im Jahr, in den fünf Jahren bis dahin und der Stand gegenüber den Grenzwerten; Eingabe öffnet die Person</translation>
    </message>
    <message>
        <source>Worker</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>The user ID of the worker the page shows</source>
        <translation>Die Benutzer-ID der Person, die die Seite zeigt</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Jahre</translation>
    </message>
    <message>
        <source>The worker&apos;s years; the chosen one is plotted and its measurements listed</source>
        <translation>Die Jahre der Person; das gewählte wird gezeichnet und seine Messungen aufgelistet</translation>
    </message>
    <message>
        <source>The measurements that make up the year&apos;s dose; Enter opens one in talvik</source>
        <translation>Die Messungen, aus denen sich die Dosis des Jahres zusammensetzt; Eingabe öffnet eine in talvik</translation>
    </message>
    <message>
        <source>Skipped files</source>
        <translation>Übersprungene Dateien</translation>
    </message>
    <message>
        <source>Data files the scan could not register, with the reason</source>
        <translation>Datendateien, die der Scan nicht registrieren konnte, mit dem Grund</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Zusammenfassung</translation>
    </message>
    <message>
        <source>Worker summary</source>
        <translation>Zusammenfassung der Person</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Scan progress</source>
        <translation>Fortschritt des Scans</translation>
    </message>
    <message>
        <source>Data files read of those new or changed</source>
        <translation>Gelesene Datendateien von den neuen oder geänderten</translation>
    </message>
    <message>
        <source>The register cannot be read: </source>
        <translation>Das Register kann nicht gelesen werden: </translation>
    </message>
    <message>
        <source>No data file was skipped.</source>
        <translation>Keine Datendatei wurde übersprungen.</translation>
    </message>
    <message>
        <source>data file</source>
        <translation>Datendatei</translation>
    </message>
    <message>
        <source>data files</source>
        <translation>Datendateien</translation>
    </message>
    <message>
        <source>&amp;Skipped files (%1)</source>
        <translation>Übe&amp;rsprungene Dateien (%1)</translation>
    </message>
    <message>
        <source>All years</source>
        <translation>Alle Jahre</translation>
    </message>
    <message>
        <source>worker</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>workers</source>
        <translation>Personen</translation>
    </message>
    <message>
        <source>&amp;Measurements of user %1 in %2:</source>
        <translation>&amp;Messungen der Benutzer-ID %1 im Jahr %2:</translation>
    </message>
    <message>
        <source>%1 in %2; five years to it: %3 %4; %5</source>
        <translation>%1 im Jahr %2; fünf Jahre bis dahin: %3 %4; %5</translation>
    </message>
    <message>
        <source>The register holds no measurement yet.</source>
        <translation>Das Register enthält noch keine Messung.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; was registered on the PC &quot;%2&quot; and is not on this one.</source>
        <translation>Die Datei „%1“ wurde auf dem PC „%2“ registriert und ist nicht auf diesem.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is no longer there; a scan (F5) brings the register up to date.</source>
        <translation>Die Datei „%1“ ist nicht mehr da; ein Scan (F5) bringt das Register auf den neuen Stand.</translation>
    </message>
    <message>
        <source>Opened in talvik: </source>
        <translation>In talvik geöffnet: </translation>
    </message>
    <message>
        <source>Workbooks for spreadsheets (*.xlsx)|*.xlsx|CSV files for scripts (*.csv)|*.csv</source>
        <translation>Arbeitsmappen für Tabellenkalkulationen (*.xlsx)|*.xlsx|CSV-Dateien für Skripte (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>%1 exported to %2</source>
        <translation>%1 exportiert nach %2</translation>
    </message>
    <message>
        <source>row</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>rows</source>
        <translation>Zeilen</translation>
    </message>
    <message>
        <source>The investigation level was not stored: </source>
        <translation>Die Untersuchungsschwelle wurde nicht gespeichert: </translation>
    </message>
    <message>
        <source>The folders were not stored: </source>
        <translation>Die Ordner wurden nicht gespeichert: </translation>
    </message>
    <message>
        <source>Looking for new and changed data files...</source>
        <translation>Suche nach neuen und geänderten Datendateien...</translation>
    </message>
    <message>
        <source>Cancelling: the files being stored are finished first...</source>
        <translation>Wird abgebrochen: Die Dateien, die gerade gespeichert werden, werden zuerst fertig...</translation>
    </message>
    <message>
        <source>Scanning: %1 of %2 new or changed files</source>
        <translation>Scan: %1 von %2 neuen oder geänderten Dateien</translation>
    </message>
    <message>
        <source>Shown as it is, not scanned: </source>
        <translation>Wie vorhanden gezeigt, nicht gescannt: </translation>
    </message>
    <message>
        <source>The scan failed: </source>
        <translation>Der Scan ist fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Forget files</source>
        <translation>Dateien vergessen</translation>
    </message>
    <message>
        <source>%1 of the %2 data files registered from this PC are no longer there, more than a tenth of them. A disk or share that is not mounted looks the same.

Forget them, so that their measurements leave the register?</source>
        <translation>%1 der %2 von diesem PC registrierten Datendateien sind nicht mehr da, mehr als ein Zehntel davon. Ein nicht eingebundenes Laufwerk oder eine nicht eingebundene Freigabe sieht genauso aus.

Sollen sie vergessen werden, sodass ihre Messungen das Register verlassen?</translation>
    </message>
    <message>
        <source>%1 not read (%2), its %3 kept</source>
        <translation>%1 nicht gelesen (%2), seine %3 behalten</translation>
    </message>
    <message>
        <source>registered file</source>
        <translation>registrierte Datei</translation>
    </message>
    <message>
        <source>registered files</source>
        <translation>registrierte Dateien</translation>
    </message>
    <message>
        <source>%1 (%2), what they registered kept</source>
        <translation>%1 (%2), ihr Registriertes behalten</translation>
    </message>
    <message>
        <source>file cannot be read</source>
        <translation>Datei nicht lesbar</translation>
    </message>
    <message>
        <source>files cannot be read</source>
        <translation>Dateien nicht lesbar</translation>
    </message>
    <message>
        <source>%1 no longer there, kept</source>
        <translation>%1 nicht mehr da, behalten</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2 The settings hold for this run only.</source>
        <translation>Datei „%1“ kann nicht geschrieben werden. %2 Die Einstellungen gelten nur für diesen Lauf.</translation>
    </message>
    <message>
        <source>It cannot be written there.</source>
        <translation>Sie kann dort nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>It is not a settings file.</source>
        <translation>Sie ist keine Einstellungsdatei.</translation>
    </message>
    <message>
        <source>The program talvik was found neither beside talvik-register nor on the PATH.</source>
        <translation>Das Programm talvik wurde weder neben talvik-register noch im PATH gefunden.</translation>
    </message>
    <message>
        <source>Cannot start &quot;%1&quot;. %2</source>
        <translation>„%1“ kann nicht gestartet werden. %2</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>investigate</source>
        <translation>untersuchen</translation>
    </message>
    <message>
        <source>over-annual</source>
        <translation>&gt; Jahresgrenzwert</translation>
    </message>
    <message>
        <source>over-five-year</source>
        <translation>&gt; 5-Jahres-Grenzwert</translation>
    </message>
    <message>
        <source> in %1</source>
        <translation> im Jahr %1</translation>
    </message>
    <message>
        <source>: %1 over a limit, %2 to investigate</source>
        <translation>: %1 über einem Grenzwert, %2 zu untersuchen</translation>
    </message>
    <message>
        <source>Jan</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>Mär</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>Okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez</translation>
    </message>
    <message>
        <source>%1 could not be registered and count nowhere%2. A file that is mended or replaced is read again by the next scan.</source>
        <translation>%1 konnten nicht registriert werden und zählen nirgends%2. Eine Datei, die repariert oder ersetzt wird, liest der nächste Scan erneut.</translation>
    </message>
    <message>
        <source>: %1 of this PC, %2 of other PCs</source>
        <translation>: %1 von diesem PC, %2 von anderen PCs</translation>
    </message>
    <message>
        <source>The window still shows the register %1.</source>
        <translation>Das Fenster zeigt weiter das Register %1.</translation>
    </message>
    <message>
        <source>The window shows no register.</source>
        <translation>Das Fenster zeigt kein Register.</translation>
    </message>
    <message>
        <source>The register was not switched to %1. %2

%3</source>
        <translation>Das Register wurde nicht auf %1 umgestellt. %2

%3</translation>
    </message>
    <message>
        <source> Choose the data folder in the settings (Ctrl+,), or scan (F5) to begin a register in this folder.</source>
        <translation> Wählen Sie den Datenordner in den Einstellungen (Strg+,) oder scannen Sie (F5), um in diesem Ordner ein Register zu beginnen.</translation>
    </message>
    <message>
        <source>No Data Folder</source>
        <translation>Kein Datenordner</translation>
    </message>
    <message>
        <source>

Choose the data folder in the settings?</source>
        <translation>

Den Datenordner in den Einstellungen wählen?</translation>
    </message>
    <message>
        <source>Register Not Opened</source>
        <translation>Register nicht geöffnet</translation>
    </message>
    <message>
        <source>%1

Open the settings to choose the register?</source>
        <translation>%1

Die Einstellungen öffnen, um das Register zu wählen?</translation>
    </message>
    <message>
        <source>%1

Open the settings to choose another register?</source>
        <translation>%1

Die Einstellungen öffnen, um ein anderes Register zu wählen?</translation>
    </message>
    <message>
        <source>%1 The scan makes it, or brings it up to date.</source>
        <translation>%1 Der Scan legt es an oder bringt es auf den neuen Stand.</translation>
    </message>
    <message>
        <source> Nothing was scanned; choose the data folder in the settings (Ctrl+,).</source>
        <translation> Es wurde nichts gescannt; wählen Sie den Datenordner in den Einstellungen (Strg+,).</translation>
    </message>
    <message>
        <source>There is no data folder DATA in &quot;%1&quot;, where the register&apos;s window looked for the data files.</source>
        <translation>In „%1“, wo das Fenster des Registers nach den Datendateien gesucht hat, gibt es keinen Datenordner DATA.</translation>
    </message>
    <message>
        <source>No register open</source>
        <translation>Kein Register geöffnet</translation>
    </message>
    <message>
        <source>Register: </source>
        <translation>Register: </translation>
    </message>
    <message>
        <source>Not open: </source>
        <translation>Nicht geöffnet: </translation>
    </message>
    <message>
        <source>; not there, not scanned: </source>
        <translation>; nicht vorhanden, nicht gescannt: </translation>
    </message>
    <message>
        <source>; %1: %2 times (see the note beside their measurements)</source>
        <translation>; %1: %2-mal (siehe den Hinweis neben ihren Messungen)</translation>
    </message>
    <message>
        <source>; not complete: </source>
        <translation>; nicht vollständig: </translation>
    </message>
    <message>
        <source>Dose s&amp;tatement...</source>
        <translation>Dosisbesc&amp;heinigung...</translation>
    </message>
    <message>
        <source>Save the worker&apos;s yearly dose statement for the year chosen as a PDF document to print and sign</source>
        <translation>Die Dosisbescheinigung der Person für das gewählte Jahr als PDF-Dokument zum Drucken und Unterschreiben speichern</translation>
    </message>
    <message>
        <source>Dose statement</source>
        <translation>Dosisbescheinigung</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)|*.pdf</source>
        <translation>PDF-Dokumente (*.pdf)|*.pdf</translation>
    </message>
    <message>
        <source>The dose statement of user %1 for %2 saved to %3</source>
        <translation>Die Dosisbescheinigung von Benutzer-ID %1 für %2 gespeichert in %3</translation>
    </message>
    <message>
        <source>Cumulative dose of user %1 in %2: %3 after %4 measurements; investigation level %5, annual limit %6</source>
        <translation>Aufsummierte Dosis von Benutzer-ID %1 im Jahr %2: %3 nach %4 Messungen; Untersuchungsschwelle %5, Jahresgrenzwert %6</translation>
    </message>
</context>
<context>
    <name>Setup</name>
    <message>
        <source>%1 must not be negative.</source>
        <translation>%1 darf nicht negativ sein.</translation>
    </message>
    <message>
        <source>%1 must be a whole number from 0 to 65535.</source>
        <translation>%1 muss eine ganze Zahl von 0 bis 65535 sein.</translation>
    </message>
    <message>
        <source>%1 is too large for the instrument.</source>
        <translation>%1 ist zu groß für das Gerät.</translation>
    </message>
    <message>
        <source>Alarm Level must not be negative.</source>
        <translation>Alarmschwelle darf nicht negativ sein.</translation>
    </message>
    <message>
        <source>Sample Interval</source>
        <translation>Speicherintervall</translation>
    </message>
    <message>
        <source>Beta Detection Rate</source>
        <translation>Beta-Nachweisrate</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Benutzer-ID</translation>
    </message>
    <message>
        <source>Label 1</source>
        <translation>Label 1</translation>
    </message>
    <message>
        <source>Label 2</source>
        <translation>Label 2</translation>
    </message>
    <message>
        <source>Label 3</source>
        <translation>Label 3</translation>
    </message>
    <message>
        <source>Breathing Rate</source>
        <translation>Atemrate</translation>
    </message>
    <message>
        <source>ALPHA e(50)</source>
        <translation>ALPHA e(50)</translation>
    </message>
    <message>
        <source>BETA e(50)</source>
        <translation>BETA e(50)</translation>
    </message>
    <message>
        <source>Talvik Setup</source>
        <translation>Talvik-Einstellungen</translation>
    </message>
    <message>
        <source>SETUP</source>
        <translation>EINSTELLUNGEN</translation>
    </message>
    <message>
        <source>Alarm Level</source>
        <translation>Alarmschwelle</translation>
    </message>
    <message>
        <source>Pump Mode</source>
        <translation>Pumpenbetrieb</translation>
    </message>
    <message>
        <source>Sampling</source>
        <translation>Sammlung</translation>
    </message>
    <message>
        <source>Filter Analysis</source>
        <translation>Filteranalyse</translation>
    </message>
    <message>
        <source>Push Button</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>Lock Button</source>
        <translation>Taste sperren</translation>
    </message>
    <message>
        <source>Unlock Button</source>
        <translation>Taste freigeben</translation>
    </message>
    <message>
        <source>Beep</source>
        <translation>Signalton</translation>
    </message>
    <message>
        <source>Read settings from the instrument</source>
        <translation>Einstellungen vom Gerät lesen</translation>
    </message>
    <message>
        <source>Write settings to the instrument</source>
        <translation>Einstellungen in das Gerät schreiben</translation>
    </message>
    <message>
        <source>Set the instrument&apos;s clock to the PC&apos;s time</source>
        <translation>Die Uhr des Geräts auf die Zeit des PCs stellen</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
</context>
<context>
    <name>Simulator</name>
    <message>
        <source>cannot create a pseudo-terminal: %1</source>
        <translation>kann kein Pseudoterminal anlegen: %1</translation>
    </message>
    <message>
        <source>the pseudo-terminal has no name</source>
        <translation>das Pseudoterminal hat keinen Namen</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>kann %1 nicht öffnen: %2</translation>
    </message>
    <message>
        <source>cannot create the symlink %1: %2</source>
        <translation>kann den Symlink %1 nicht anlegen: %2</translation>
    </message>
    <message>
        <source>replaying %1 (%2 recorded exchanges)</source>
        <translation>gibt %1 wieder (%2 aufgezeichnete Austausche)</translation>
    </message>
    <message>
        <source>wireless adapter (model 200, serial %1, firmware %2) with %3 instrument(s): </source>
        <translation>Funkadapter (Modell 200, Seriennummer %1, Firmware %2) mit %3 Gerät(en): </translation>
    </message>
    <message>
        <source>an empty network</source>
        <translation>ein leeres Netz</translation>
    </message>
    <message>
        <source>model %1, firmware %2, serial %3, %4</source>
        <translation>Modell %1, Firmware %2, Seriennummer %3, %4</translation>
    </message>
    <message>
        <source>sampling</source>
        <translation>sammelt</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>Start the program against it with:</source>
        <translation>Das Programm damit starten mit:</translation>
    </message>
    <message>
        <source>Serving requests; stop with Ctrl+C.</source>
        <translation>Beantwortet Anfragen; beenden mit Strg+C.</translation>
    </message>
    <message>
        <source>stopped after %1 request(s).</source>
        <translation>beendet nach %1 Anfrage(n).</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>--member %1: the adapter has %2 instrument(s) (see --adapter)</source>
        <translation>--member %1: der Adapter hat %2 Gerät(e) (siehe --adapter)</translation>
    </message>
    <message>
        <source>Usage: talvik-sim [OPTION...]
       talvik-sim --version | --help

Serves a simulated Talvik instrument - or the ZigBee wireless adapter with
instruments behind it - on a pseudo-terminal, so that the program can be run,
demonstrated and tested without hardware. It prints the device path and the
command that starts the program against it, then answers requests until it is
stopped with Ctrl+C (SIGINT), SIGTERM or SIGHUP.

The instrument is stateful: settings and the clock are kept as written, START
(0x34, 0x32) clears the data and starts sampling, and while it samples one
interval after the other is stored in simulated time, so READ shows the data
grow. Counts come from a seed and hold both measured intervals and intervals
below the detection limit. Numbers may be given in decimal or as 0x.. hex.

Instrument:
  --model N             model 1..6 (3 = Talvik; default 3); a model above 6
                        only identifies itself, with the family of --family
  --family N            family reported by models above 6 (default 1)
  --firmware N          firmware version 0..255 (default 12)
  --serial N            serial number 0..65535 (default 1234)
  --intervals N         intervals stored at start, 0..2048 (default 24)
  --interval-minutes N  storage interval 1..255 minutes (default 1)
  --mode pump|filter    sampling with the pump or filter analysis
                        (default pump)
  --cal A,B,C,D         calibration CAL1..CAL4 (default 20,5,10,20)
  --seed N              seed of the generated counts (default 1)
  --stopped             start stopped; by default it is sampling and the
                        stored intervals are the first of this measurement
  --accelerate F        the instrument&apos;s time runs F times faster than the
                        real one (default 1; 60 turns a minute into a second)
  --power-on-after S    seconds after OFF until it answers again, as if its
                        button were pressed; 0 = never (default 10)
  --data-file FILE      serve a saved measurement (a 66096-byte .tvk file):
                        its identity, settings, spectrum and intervals; the
                        instrument starts stopped

Wireless adapter:
  --adapter N           put the adapter (model 200, family 4) on the line with
                        N instruments behind it (0: an empty network);
                        instrument k (from 1) has the
                        serial number SERIAL+k-1, the seed SEED+k-1 and the
                        network address 0x2000+k; --data-file goes to the first
  --adapter-serial N    the adapter&apos;s serial number (default 4711)
  --adapter-firmware N  the adapter&apos;s firmware version (default 3)
  --member K            the fault options after it (--refuse, --post-exposure,
                        --td-over-2048, --td-over-16bit) go to instrument K
                        (from 1) behind the adapter only, on top of those given
                        before any --member; e.g. --adapter 3 --member 2
                        --refuse 0x40=silent

Replay:
  --replay TRACE        answer as a line trace of the program recorded it
                        (talvik --trace FILE, or TALVIK_LINE_TRACE): each
                        request with the reply bytes recorded after the same
                        request, in the recorded order, damaged bytes and all;
                        a request the trace does not hold gets no answer

Line:
  --link PATH           also create PATH as a symlink to the device (removed
                        again at exit)
  --pace                send reply bytes at the real line rate (115200 baud,
                        11 bits a character: about 0.095 ms a byte)
  --trace               write every request and reply in hex to standard error

Faults (each on its own switch):
  --echo                the line returns every request before the answer
  --silent              nothing ever answers
  --no-end-frame        downloads stop before their end frame
  --trickle             downloads never end: in place of the end frame, valid
                        data frames of one byte keep coming, one a second, for
                        ten minutes (later replies wait behind them)
  --corrupt WHAT        corrupt one frame of every reply: its start byte,
                        control check, checksum or end byte
                        (WHAT = start, check, checksum, end)
  --corrupt-frame K     which frame of a reply to corrupt, 0 = the first
                        (default 0; e.g. 3 hits a download&apos;s third data frame)
  --garbage N           N noise bytes before every reply
  --refuse CODE=STATUS  answer command CODE with status STATUS (0..255)
                        instead, or with nothing (CODE=silent); repeatable.
                        e.g. --refuse 0x34=1 --refuse 0x81=2 --refuse 0x61=7
  --post-exposure       the instrument is in its post-exposure analysis: stop
                        (0x33) is answered with status 5
  --adapter-unknown-codes
                        the adapter answers both listing requests with
                        status 5, for ever
  --td-over-2048        the time distribution holds 2049 entries
  --td-over-16bit       the time distribution is longer than its 16-bit length
                        field can express (the field holds what is left)

  --version             the program&apos;s version
  -h, --help            this text

What the simulated devices do where the protocol leaves it open:
  - an unknown command, a known one of the wrong length or with a value the
    instrument cannot take is answered with status 5; a frame that fails a
    check is dropped without an answer;
  - 0x34 and 0x32 while sampling, 0x32 before the data were cleared, 0x33
    when not sampling, and a change of storage interval or mode while sampling
    are answered with status 1; recent values (0x80..0x83) with status 2 when
    not sampling;
  - a refused download is its status frame followed by the end frame;
  - a partial interval is dropped by stop and switch-off; beyond 2048 intervals
    nothing more is stored;
  - the adapter answers a connect to an unknown address with 0xD3.

Exit status: 0 when stopped by a signal; 64 wrong usage; 66 a data file or
trace that cannot be read or served; 71 no pseudo-terminal to be had; 74 the
--link symlink cannot be created.
</source>
        <translation>Aufruf: talvik-sim [OPTION...]
        talvik-sim --version | --help

Stellt ein simuliertes Talvik-Gerät - oder den ZigBee-Funkadapter mit Geräten
dahinter - an einem Pseudoterminal bereit, damit das Programm ohne Hardware
betrieben, vorgeführt und getestet werden kann. Es gibt den Gerätepfad und den
Befehl aus, der das Programm damit startet, und beantwortet dann Anfragen, bis
es mit Strg+C (SIGINT), SIGTERM oder SIGHUP beendet wird.

Das Gerät hat einen Zustand: Einstellungen und Uhr bleiben, wie geschrieben,
START (0x34, 0x32) löscht die Daten und startet die Sammlung, und während der
Sammlung wird in simulierter Zeit ein Intervall nach dem anderen gespeichert,
sodass READ die Daten wachsen sieht. Die Impulse entstehen aus einem Startwert
und enthalten gemessene Intervalle und solche unter der Nachweisgrenze. Zahlen
können dezimal oder hexadezimal als 0x.. angegeben werden.

Gerät:
  --model N             Modell 1..6 (3 = Talvik; Vorgabe 3); ein Modell über 6
                        nennt nur sich selbst, mit der Familie von --family
  --family N            Familie, die Modelle über 6 melden (Vorgabe 1)
  --firmware N          Firmware-Version 0..255 (Vorgabe 12)
  --serial N            Seriennummer 0..65535 (Vorgabe 1234)
  --intervals N         beim Start gespeicherte Intervalle, 0..2048 (Vorgabe 24)
  --interval-minutes N  Speicherintervall 1..255 Minuten (Vorgabe 1)
  --mode pump|filter    Sammlung mit der Pumpe oder Filteranalyse
                        (Vorgabe pump)
  --cal A,B,C,D         Kalibrierung CAL1..CAL4 (Vorgabe 20,5,10,20)
  --seed N              Startwert der erzeugten Impulse (Vorgabe 1)
  --stopped             angehalten starten; sonst sammelt es, und die
                        gespeicherten Intervalle sind die ersten dieser Messung
  --accelerate F        die Zeit des Geräts läuft F-mal schneller als die
                        wirkliche (Vorgabe 1; 60 macht aus einer Minute eine
                        Sekunde)
  --power-on-after S    Sekunden nach OFF, bis es wieder antwortet, als wäre
                        seine Taste gedrückt worden; 0 = nie (Vorgabe 10)
  --data-file DATEI     eine gespeicherte Messung bereitstellen (eine .tvk-Datei
                        von 66096 Bytes): ihre Kennung, Einstellungen, ihr
                        Spektrum und ihre Intervalle; das Gerät startet
                        angehalten

Funkadapter:
  --adapter N           den Adapter (Modell 200, Familie 4) mit N Geräten
                        dahinter an die Leitung stellen (0: ein leeres Netz);
                        Gerät k (ab 1) hat die Seriennummer SERIAL+k-1, den
                        Startwert SEED+k-1 und die Netzadresse 0x2000+k;
                        --data-file geht an das erste
  --adapter-serial N    die Seriennummer des Adapters (Vorgabe 4711)
  --adapter-firmware N  die Firmware-Version des Adapters (Vorgabe 3)
  --member K            die Fehleroptionen danach (--refuse, --post-exposure,
                        --td-over-2048, --td-over-16bit) gelten nur für Gerät K
                        (ab 1) hinter dem Adapter, zusätzlich zu denen vor
                        jedem --member; z. B. --adapter 3 --member 2
                        --refuse 0x40=silent

Wiedergabe:
  --replay TRACE        antworten, wie ein Leitungsprotokoll des Programms es
                        aufgezeichnet hat (talvik --trace DATEI oder
                        TALVIK_LINE_TRACE): jede Anfrage mit den Antwortbytes,
                        die nach derselben Anfrage aufgezeichnet wurden, in der
                        aufgezeichneten Reihenfolge, samt beschädigter Bytes;
                        eine Anfrage, die das Protokoll nicht enthält, bekommt
                        keine Antwort

Leitung:
  --link PFAD           zusätzlich PFAD als Symlink auf das Gerät anlegen (beim
                        Beenden wieder entfernt)
  --pace                Antwortbytes mit der wirklichen Leitungsrate senden
                        (115200 Baud, 11 Bit je Zeichen: etwa 0,095 ms je Byte)
  --trace               jede Anfrage und Antwort hexadezimal auf die
                        Standardfehlerausgabe schreiben

Fehler (jeder mit eigenem Schalter):
  --echo                die Leitung gibt jede Anfrage vor der Antwort zurück
  --silent              nichts antwortet je
  --no-end-frame        Übertragungen enden vor ihrem Endrahmen
  --trickle             Übertragungen enden nie: statt des Endrahmens kommen
                        zehn Minuten lang gültige Datenrahmen von einem Byte,
                        einer je Sekunde (spätere Antworten warten dahinter)
  --corrupt WAS         einen Rahmen jeder Antwort beschädigen: sein Startbyte,
                        die Steuerprüfung, die Prüfsumme oder das Endbyte
                        (WAS = start, check, checksum, end)
  --corrupt-frame K     welcher Rahmen einer Antwort beschädigt wird, 0 = der
                        erste (Vorgabe 0; z. B. trifft 3 den dritten
                        Datenrahmen einer Übertragung)
  --garbage N           N Störbytes vor jeder Antwort
  --refuse CODE=STATUS  Befehl CODE stattdessen mit Status STATUS (0..255)
                        beantworten, oder mit nichts (CODE=silent);
                        wiederholbar. z. B. --refuse 0x34=1 --refuse 0x81=2
                        --refuse 0x61=7
  --post-exposure       das Gerät ist in seiner Nachauswertung nach der
                        Exposition: Beenden (0x33) wird mit Status 5 beantwortet
  --adapter-unknown-codes
                        der Adapter beantwortet beide Listenanfragen für immer
                        mit Status 5
  --td-over-2048        der Zeitverlauf enthält 2049 Einträge
  --td-over-16bit       der Zeitverlauf ist länger, als sein 16-Bit-Längenfeld
                        ausdrücken kann (das Feld enthält den Rest)

  --version             die Version des Programms
  -h, --help            dieser Text

Was die simulierten Geräte tun, wo das Protokoll es offenlässt:
  - ein unbekannter Befehl, ein bekannter mit falscher Länge oder mit einem
    Wert, den das Gerät nicht annehmen kann, wird mit Status 5 beantwortet;
    ein Rahmen, der eine Prüfung nicht besteht, wird ohne Antwort verworfen;
  - 0x34 und 0x32 während der Sammlung, 0x32 bevor die Daten gelöscht wurden,
    0x33 ohne laufende Sammlung und eine Änderung von Speicherintervall oder
    Betriebsart während der Sammlung werden mit Status 1 beantwortet; laufende
    Werte (0x80..0x83) ohne laufende Sammlung mit Status 2;
  - eine abgelehnte Übertragung ist ihr Statusrahmen, gefolgt vom Endrahmen;
  - ein angefangenes Intervall verwerfen Beenden und Ausschalten; über 2048
    Intervalle hinaus wird nichts mehr gespeichert;
  - der Adapter beantwortet eine Verbindung zu einer unbekannten Adresse mit
    0xD3.

Exit-Status: 0 nach Beenden durch ein Signal; 64 falscher Aufruf; 66 eine
Datendatei oder ein Protokoll, die sich nicht lesen oder bereitstellen lassen;
71 kein Pseudoterminal zu bekommen; 74 der Symlink von --link lässt sich nicht
anlegen.
</translation>
    </message>
    <message>
        <source>%1 exists and is not a symlink; not replaced</source>
        <translation>%1 gibt es und ist kein Symlink; nicht ersetzt</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes; a data file holds exactly %3</source>
        <translation>%1 hat %2 Bytes; eine Datendatei hat genau %3</translation>
    </message>
    <message>
        <source>%1 holds no valid measurement (first byte %2, not 1)</source>
        <translation>%1 enthält keine gültige Messung (erstes Byte %2, nicht 1)</translation>
    </message>
    <message>
        <source>%1 comes from instrument model %2; models 1 to 6 can be served</source>
        <translation>%1 stammt vom Gerätemodell %2; bereitgestellt werden können die Modelle 1 bis 6</translation>
    </message>
    <message>
        <source>%1 claims %2 intervals; a record holds at most %3</source>
        <translation>%1 gibt %2 Intervalle an; ein Datensatz fasst höchstens %3</translation>
    </message>
    <message>
        <source>%1 holds %2 spectrum channels; model %3 has %4</source>
        <translation>%1 hat %2 Spektrumkanäle; Modell %3 hat %4</translation>
    </message>
    <message>
        <source>cannot read the trace %1: %2</source>
        <translation>das Protokoll %1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>the trace %1 holds no complete request</source>
        <translation>das Protokoll %1 enthält keine vollständige Anfrage</translation>
    </message>
</context>
<context>
    <name>TimeDistribution</name>
    <message>
        <source>Dose - Alpha</source>
        <translation>Dosis - Alpha</translation>
    </message>
    <message>
        <source>Dose</source>
        <translation>Dosis</translation>
    </message>
    <message>
        <source>Dose - Beta</source>
        <translation>Dosis - Beta</translation>
    </message>
    <message>
        <source>Total counts - Alpha</source>
        <translation>Gesamtimpulse - Alpha</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>Total counts - Beta</source>
        <translation>Gesamtimpulse - Beta</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Exposure - Alpha</source>
        <translation>Exposition - Alpha</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposition</translation>
    </message>
    <message>
        <source>Exposure - Beta</source>
        <translation>Exposition - Beta</translation>
    </message>
    <message>
        <source>Concentration - Alpha</source>
        <translation>Aktivitätskonz. - Alpha</translation>
    </message>
    <message>
        <source>Concentration</source>
        <translation>Aktivitätskonzentration</translation>
    </message>
    <message>
        <source>Concentration - Beta</source>
        <translation>Aktivitätskonz. - Beta</translation>
    </message>
    <message>
        <source>Avg. concentration - Alpha</source>
        <translation>Ø Aktivitätskonz. - Alpha</translation>
    </message>
    <message>
        <source>Avg. concentration</source>
        <translation>Mittlere Aktivitätskonzentration</translation>
    </message>
    <message>
        <source>Avg. concentration - Beta</source>
        <translation>Ø Aktivitätskonz. - Beta</translation>
    </message>
    <message>
        <source>[counts]</source>
        <translation>[Impulse]</translation>
    </message>
    <message>
        <source>counts </source>
        <translation>Impulse </translation>
    </message>
    <message>
        <source>Not evaluated: the measurement holds no beta detection rate</source>
        <translation>Nicht ausgewertet: Die Messung enthält keine Beta-Nachweisrate</translation>
    </message>
    <message>
        <source>Not evaluated</source>
        <translation>Nicht ausgewertet</translation>
    </message>
    <message>
        <source>Life Time: </source>
        <translation>Pumpzeit: </translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Keine Ergebnisse</translation>
    </message>
    <message>
        <source>counts</source>
        <translation>Impulse</translation>
    </message>
    <message>
        <source>%1 in %2 over %3 intervals</source>
        <translation>%1 in %2 über %3 Intervalle</translation>
    </message>
    <message>
        <source>; every value below the detection limit</source>
        <translation>; jeder Wert unter der Nachweisgrenze</translation>
    </message>
    <message>
        <source>; largest value %1 %2 at %3</source>
        <translation>; größter Wert %1 %2 um %3</translation>
    </message>
    <message>
        <source>Sorbel Time Distribution</source>
        <translation>Sorbel Zeitverlauf</translation>
    </message>
    <message>
        <source>Show Error Bars</source>
        <translation>Fehlerbalken zeigen</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Life Time</source>
        <translation>Pumpzeit</translation>
    </message>
    <message>
        <source>Time distribution</source>
        <translation>Zeitverlauf</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>The quantity the plot shows</source>
        <translation>Die Größe, die das Diagramm zeigt</translation>
    </message>
    <message>
        <source>The interval under the cursor</source>
        <translation>Das Intervall unter dem Cursor</translation>
    </message>
    <message>
        <source>The pump time share of that interval</source>
        <translation>Der Anteil der Pumpzeit an diesem Intervall</translation>
    </message>
</context>
<context>
    <name>WebView</name>
    <message>
        <source>Measurements</source>
        <translation>Messungen</translation>
    </message>
    <message>
        <source>Alpha (%1)</source>
        <translation>Alpha (%1)</translation>
    </message>
    <message>
        <source>Beta (%1)</source>
        <translation>Beta (%1)</translation>
    </message>
    <message>
        <source>Total (%1)</source>
        <translation>Summe (%1)</translation>
    </message>
    <message>
        <source>Alpha below limit</source>
        <translation>Alpha unter Nachweisgrenze</translation>
    </message>
    <message>
        <source>Beta below limit</source>
        <translation>Beta unter Nachweisgrenze</translation>
    </message>
    <message>
        <source>Five years (%1)</source>
        <translation>Fünf Jahre (%1)</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Workers</source>
        <translation>Beschäftigte</translation>
    </message>
    <message>
        <source>Skipped files</source>
        <translation>Übersprungene Dateien</translation>
    </message>
    <message>
        <source>This PC&apos;s register</source>
        <translation>Das Register dieses PCs</translation>
    </message>
    <message>
        <source>Logged in as %1</source>
        <translation>Angemeldet als %1</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>SI units</source>
        <translation>SI-Einheiten</translation>
    </message>
    <message>
        <source>US units</source>
        <translation>US-Einheiten</translation>
    </message>
    <message>
        <source>Talvik dose register</source>
        <translation>Talvik-Dosisregister</translation>
    </message>
    <message>
        <source>Skip to content</source>
        <translation>Zum Inhalt springen</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Name (PostgreSQL role)</source>
        <translation>Name (PostgreSQL-Rolle)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Open the register from its address</source>
        <translation>Das Register über seine Adresse öffnen</translation>
    </message>
    <message>
        <source>This view of the dose register is for the user who started it. Open it with the address %1 printed when it started (it holds a key made at that start, %2), or start it again.</source>
        <translation>Diese Ansicht des Dosisregisters ist für den Benutzer, der sie gestartet hat. Öffnen Sie sie mit der Adresse, die %1 beim Start ausgegeben hat (sie enthält einen bei diesem Start erzeugten Schlüssel, %2), oder starten Sie sie erneut.</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>There is no such page in the register.</source>
        <translation>Diese Seite gibt es im Register nicht.</translation>
    </message>
    <message>
        <source>Workers in %1</source>
        <translation>Beschäftigte im Jahr %1</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Benutzer-ID</translation>
    </message>
    <message>
        <source>all</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Investigation level %1 in a year; annual limit %2; %3 in five years.</source>
        <translation>Untersuchungsschwelle %1 im Jahr; Jahresgrenzwert %2; %3 in fünf Jahren.</translation>
    </message>
    <message>
        <source>No worker has a measurement in this year.</source>
        <translation>Keine Person hat in diesem Jahr eine Messung.</translation>
    </message>
    <message>
        <source>%1 workers</source>
        <translation>%1 Beschäftigte</translation>
    </message>
    <message>
        <source>User %1</source>
        <translation>Benutzer-ID %1</translation>
    </message>
    <message>
        <source>Dose per calendar year</source>
        <translation>Dosis je Kalenderjahr</translation>
    </message>
    <message>
        <source>Yearly statement %1 (PDF)</source>
        <translation>Dosisbescheinigung %1 (PDF)</translation>
    </message>
    <message>
        <source>Cumulative dose in %1</source>
        <translation>Aufsummierte Dosis im Jahr %1</translation>
    </message>
    <message>
        <source>Measurements in %1 (%2)</source>
        <translation>Messungen im Jahr %1 (%2)</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Below detection limit</source>
        <translation>Unter Nachweisgrenze</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>SN %1 (model %2, firmware %3)</source>
        <translation>SN %1 (Modell %2, Firmware %3)</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>alpha, beta</source>
        <translation>Alpha, Beta</translation>
    </message>
    <message>
        <source>Every data file found was registered.</source>
        <translation>Jede gefundene Datendatei wurde registriert.</translation>
    </message>
    <message>
        <source>%1 data files the register could not count</source>
        <translation>%1 Datendateien, die das Register nicht zählen konnte</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Cumulative dose</source>
        <translation>Aufsummierte Dosis</translation>
    </message>
    <message>
        <source>The register could not be read: %1</source>
        <translation>Das Register konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>Bad request</source>
        <translation>Ungültige Anfrage</translation>
    </message>
    <message>
        <source>year and user are whole numbers</source>
        <translation>Jahr und Benutzer-ID sind ganze Zahlen</translation>
    </message>
    <message>
        <source>Not allowed</source>
        <translation>Nicht erlaubt</translation>
    </message>
    <message>
        <source>Too many failed attempts from this address: try again in %1 s.</source>
        <translation>Zu viele fehlgeschlagene Versuche von dieser Adresse: erneut versuchen in %1 s.</translation>
    </message>
    <message>
        <source>Wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Open the register</source>
        <translation>Register öffnen</translation>
    </message>
    <message>
        <source>The form had expired: log in again.</source>
        <translation>Das Formular war abgelaufen: bitte erneut anmelden.</translation>
    </message>
    <message>
        <source>The name or the password is wrong.</source>
        <translation>Der Name oder das Passwort ist falsch.</translation>
    </message>
    <message>
        <source>units is si or us</source>
        <translation>units ist si oder us</translation>
    </message>
    <message>
        <source>same instrument and start, different data</source>
        <translation>gleiches Gerät und gleicher Beginn, andere Daten</translation>
    </message>
</context>
<context>
    <name>ZigBee</name>
    <message>
        <source>ZigBee-Network</source>
        <translation>ZigBee-Netz</translation>
    </message>
    <message>
        <source>Select instrument</source>
        <translation>Gerät wählen</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>No instruments associated!</source>
        <translation>Keine Geräte zugeordnet!</translation>
    </message>
</context>
</TS>
