<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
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
        <translation>STEUERUNG</translation>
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
        <translation>Merkmal 1</translation>
    </message>
    <message>
        <source>Label 2</source>
        <translation>Merkmal 2</translation>
    </message>
    <message>
        <source>Label 3</source>
        <translation>Merkmal 3</translation>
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
</context>
</TS>
