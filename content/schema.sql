-- The game database. Rule rows (tab_stati) are read in their storage order,
-- which is the order of their rowid; the object query takes an object's look
-- (grafica, X, Y, W, H) from the rule rows of its current state, so every
-- state an object can take has at least one rule row.
CREATE TABLE tab_frame (
  id_frame INTEGER PRIMARY KEY,
  grafica TEXT NOT NULL DEFAULT '',
  params TEXT,
  last_visit INTEGER NOT NULL DEFAULT 0,
  testo TEXT NOT NULL DEFAULT '',
  volume REAL NOT NULL DEFAULT 1,
  back INTEGER NOT NULL DEFAULT 0,
  soundtrack TEXT NOT NULL DEFAULT ''
);
CREATE TABLE tab_oggetti (
  id_oggetto INTEGER PRIMARY KEY,
  id_stato INTEGER NOT NULL,
  id_frame INTEGER NOT NULL
);
CREATE INDEX tab_oggetti_frame ON tab_oggetti (id_frame);
CREATE TABLE tab_stati (
  id_oggetto INTEGER NOT NULL,
  id_stato INTEGER NOT NULL,
  richiedeStato TEXT NOT NULL DEFAULT '',
  richiedeItem TEXT NOT NULL DEFAULT '',
  conTesto TEXT NOT NULL DEFAULT '',
  conTestoEasy TEXT NOT NULL DEFAULT '',
  conAudio TEXT NOT NULL DEFAULT '',
  volume REAL NOT NULL DEFAULT 1,
  setStato TEXT NOT NULL DEFAULT '',
  setItem TEXT NOT NULL DEFAULT '',
  addPagine TEXT,
  vaiFrame TEXT NOT NULL DEFAULT '',
  grafica TEXT NOT NULL DEFAULT '',
  X INTEGER NOT NULL DEFAULT 0,
  Y INTEGER NOT NULL DEFAULT 0,
  W INTEGER NOT NULL DEFAULT 0,
  H INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tab_stati_object ON tab_stati (id_oggetto, id_stato);
CREATE TABLE tab_inventario (
  grafica TEXT PRIMARY KEY,
  presente INTEGER NOT NULL DEFAULT 0,
  posizione INTEGER NOT NULL DEFAULT 0,
  testo_pickup TEXT NOT NULL DEFAULT '',
  testo_inventario TEXT NOT NULL DEFAULT ''
);
CREATE TABLE tab_libro (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  id_pagina INTEGER NOT NULL
);
-- A page is in the book once.
CREATE UNIQUE INDEX tab_libro_pagina ON tab_libro (id_pagina);
