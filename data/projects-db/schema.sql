-- The project database's two tables as Tarvik reads them (columns are found by name;
-- users.email is a further column the program does not read). The user name is a
-- builder's login, one per builder; both sides of the join on it are indexed.
CREATE TABLE users (
  id        INT AUTO_INCREMENT PRIMARY KEY,
  username  CHAR(20) NOT NULL,
  name      CHAR(50),
  callsign  CHAR(18),
  email     CHAR(60),
  UNIQUE KEY username (username)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE projects (
  id          INT AUTO_INCREMENT PRIMARY KEY,
  username    CHAR(16),
  valeno      INT,
  title       CHAR(50),
  startdate   DATE,
  qsodate     DATE,
  description TEXT,
  valepcbs    SMALLINT,
  controller  SMALLINT,
  display     SMALLINT,
  encoder     SMALLINT,
  encoders8   SMALLINT,
  touchpanel  CHAR(3),
  bpf         SMALLINT,
  mixer       CHAR(24),
  roofer      CHAR(24),
  url         CHAR(200),
  comments    TEXT,
  KEY username (username)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
