#!/usr/bin/env python3
"""Writes an API-reference-like help project of N topics (CP1252 pages with umlauts and entities)."""
import os
import random
import sys

out, count = sys.argv[1], int(sys.argv[2])
random.seed(12)
words = ("Funktion Parameter Rückgabewert Zeichenkette Größe Übergabe Fehlercode Schlüssel Datei Ordner "
         "Speicher Zeiger Länge Ergebnis Aufruf Beispiel Hinweis Bibliothek Objekt Eigenschaft Methode "
         "Ereignis Fenster Schaltfläche Menü Eintrag Wert Liste Tabelle Spalte Zeile Format Kodierung").split()
os.makedirs(os.path.join(out, "api"), exist_ok=True)
names = []
for i in range(count):
    name = "api/T%05d.html" % i
    names.append(name)
    para = lambda n: " ".join(random.choice(words) for _ in range(n))
    body = "".join("<p>%s.</p>\n" % para(random.randint(20, 60)) for _ in range(random.randint(4, 12)))
    page = ("<html><head><title>Api%05d &Uuml;bersicht</title><link rel=\"stylesheet\" href=\"../ref.css\">"
            "</head><body><h1>Api%05d</h1>\n%s<pre>int Api%05d(const char* text, size_t l&auml;nge);</pre>"
            "</body></html>\n" % (i, i, body, i))
    if i == count // 2:
        page = page.replace("</body>", "<p>Seltenheit</p></body>")
    with open(os.path.join(out, name), "wb") as f:
        f.write(page.encode("cp1252"))
with open(os.path.join(out, "ref.css"), "w") as f:
    f.write("body { font-family: sans-serif; } pre { background: #eee; }\n")
with open(os.path.join(out, "ref.hhp"), "w", newline="\r\n") as f:
    f.write("[OPTIONS]\nCompiled file=ref.chm\nDefault topic=api/T00000.html\nTitle=Referenz\n\n[FILES]\nref.css\n")
    f.write("\n".join(names) + "\n")
