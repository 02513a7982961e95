-- Our own sample projects: every code value of every table, codes outside their
-- tables and NULL codes, empty (zero) and NULL dates, a date the calendar lacks
-- (2011-02-31, kept by a server that allows invalid dates), CR LF and CR-only line breaks,
-- names beyond ASCII, a title with RTF's special characters, a 64 kB description, a
-- project whose owner is not registered (never listed) and a user without a project.
SET NAMES utf8mb4;
SET SESSION sql_mode = 'ALLOW_INVALID_DATES';

INSERT INTO users (id, username, name, callsign, email) VALUES
 (1, 'alice',   'Alice Brenner',       'G4ABC',  'alice@example.org'),
 (2, 'bogdan',  'Bogdan Łukasiewicz',  'SP5XYZ', NULL),
 (3, 'chloe',   'Chloë Ångström',      'SM0QRP', NULL),
 (4, 'dmitri',  'Дмитрий Волков',      'RA3AAA', NULL),
 (5, 'emil',    'Emil Dvořák',         'OK1EMD', NULL),
 (6, 'fiona',   'Fiona O''Neill',      'EI2FO',  NULL),
 (7, 'gustav',  'Gustav Müller',       'DL1GM',  NULL),
 (8, 'hana',    'Hana Sato',           'JA1HS',  NULL),
 (9, 'nobuild', 'No Projects Yet',     'N0NE',   NULL);

INSERT INTO projects (id, username, valeno, title, startdate, qsodate, description, valepcbs, controller, display, encoder, encoders8, touchpanel, bpf, mixer, roofer, url, comments) VALUES
 (1, 'alice', 101, 'Brenvale on the bench', '2009-03-12', '2009-11-02', 'First\r\nSecond', 0, 0, 0, 0, 0, 'yes', 0, 'ADE-1', '8 kHz crystal', 'https://example.org/alice/brenvale', 'Nice build.\r\nWell done.'),
 (2, 'bogdan', 102, 'Quelta {rev B} \\ notes', '2010-01-05', '2010-06-30', 'Line one\rLine two\r', 1, 2, 6, 2, 9, 'no', 3, 'H-mode', 'Lovics 2.4k', 'www.example.org/sp5xyz', 'Works fine.\r\n'),
 (3, 'chloe', 103, 'Only a comment', '2011-02-01', '2011-02-31', '', 2, 3, 1, 3, 1, 'yes', 1, 'ADE-1', '', 'https://example.org/chloe', 'Only a comment.'),
 (4, 'dmitri', 104, 'Bare project', NULL, '0000-00-00', NULL, 3, 1, 2, 1, 2, NULL, 2, '', '', NULL, NULL),
 (5, 'emil', 105, 'The long description', '2012-04-04', '2013-05-05', REPEAT('Line of build notes in the long description.\r\n', 1424), 4, 4, 7, 4, 3, 'yes', 4, 'SBL-1', 'XF-9B', 'https://example.org/emil/long', 'Read the whole of it.'),
 (6, 'fiona', 106, 'Codes from a newer program', '2014-07-07', '0000-00-00', 'Codes outside the tables.', NULL, 7, -1, NULL, 12, 'yes', 4, '', '', 'http://example.org/fiona', 'Shown sensibly.'),
 (7, 'gustav', 107, 'Unsafe address', '2015-08-08', '2015-09-09', 'The address is not a web page.', 1, 1, 1, 1, 1, 'no', 1, '', '', 'javascript:alert(1)', ''),
 (40, 'ghost', 140, 'Owner not registered', '2016-01-01', '2016-02-02', 'Never listed.', 1, 1, 1, 1, 1, 'yes', 1, '', '', 'https://example.org/ghost', 'Ghost comment.'),
 (8, 'alice', 108, 'Sample build 8', '2009-01-01', '2010-01-01', 'Project 8 by alice.\r\nBoards from the group buy.\r\n', 0, 0, 0, 2, 0, 'yes', 1, 'ADE-1', '8 kHz crystal', '', 'Comment on project 8.\r\nSecond line.'),
 (9, 'bogdan', 109, 'Sample build 9', '2010-02-02', '2011-06-04', 'Project 9 by bogdan.\rBoards from the group buy.\rStill tuning the IF.', 1, 1, 1, 3, 1, 'no', 2, 'H-mode', 'XF-9B', 'https://example.org/bogdan/9', 'Comment on project 9.\rSecond line.'),
 (10, 'chloe', 110, 'Sample build 10', '2011-03-03', '2012-11-07', 'Project 10 by chloe.\r\nBoards from the group buy.\r\nStill tuning the IF.', 2, 2, 2, 4, 2, NULL, 3, 'SBL-1', 'Lovics 2.4k', 'https://example.org/chloe/10', NULL),
 (11, 'dmitri', 111, 'Sample build 11', '2012-04-04', NULL, 'Project 11 by dmitri.\rBoards from the group buy.\r', 3, 3, 3, 0, 3, 'YES', 4, 'diode ring', '', 'https://example.org/dmitri/11', 'Comment on project 11.\rSecond line.'),
 (12, 'emil', 112, 'Sample build 12', '2013-05-05', '2014-09-13', NULL, 4, 4, 4, 1, 4, 'yes', 0, '', 'monolithic 15 kHz', 'https://example.org/emil/12', ''),
 (13, 'fiona', 113, 'Sample build 13', '2014-06-06', '0000-00-00', 'Project 13 by fiona.\rBoards from the group buy.\rStill tuning the IF.', 0, 0, 5, 2, 5, 'no', 1, 'ADE-1', '8 kHz crystal', 'https://example.org/fiona/13', 'Comment on project 13.\rSecond line.'),
 (14, 'gustav', 114, 'Sample build 14', '2015-07-07', '2016-07-19', 'Project 14 by gustav.\r\nBoards from the group buy.\r\n', 1, 1, 6, 3, 6, NULL, 2, 'H-mode', 'XF-9B', '', 'Comment on project 14.\r\nSecond line.'),
 (15, 'hana', 115, 'Sample build 15', '2016-08-08', '2017-12-22', 'Project 15 by hana.\rBoards from the group buy.\rStill tuning the IF.', 2, 2, 7, 4, 7, 'YES', 3, 'SBL-1', 'Lovics 2.4k', 'https://example.org/hana/15', NULL),
 (16, 'alice', 116, 'Sample build 16', '2017-09-09', '2018-05-25', 'Project 16 by alice.\r\nBoards from the group buy.\r\nStill tuning the IF.', 3, 3, 0, 0, 8, 'yes', 4, 'diode ring', '', 'https://example.org/alice/16', 'Comment on project 16.\r\nSecond line.'),
 (17, 'bogdan', 117, 'Sample build 17', '2018-10-10', '2019-10-01', 'Project 17 by bogdan.\rBoards from the group buy.\r', 4, 4, 1, 1, 9, 'no', 0, '', 'monolithic 15 kHz', 'https://example.org/bogdan/17', ''),
 (18, 'chloe', 118, 'Sample build 18', '2019-11-11', NULL, 'Project 18 by chloe.\r\nBoards from the group buy.\r\nStill tuning the IF.', 0, 0, 2, 2, 0, NULL, 1, 'ADE-1', '8 kHz crystal', 'https://example.org/chloe/18', 'Comment on project 18.\r\nSecond line.'),
 (19, 'dmitri', 119, 'Sample build 19', '2020-12-12', '2021-08-07', 'Project 19 by dmitri.\rBoards from the group buy.\rStill tuning the IF.', 1, 1, 3, 3, 1, 'YES', 2, 'H-mode', 'XF-9B', 'https://example.org/dmitri/19', 'Comment on project 19.\rSecond line.'),
 (20, 'emil', 120, 'Sample build 20', '2009-01-13', '0000-00-00', 'Project 20 by emil.\r\nBoards from the group buy.\r\n', 2, 2, 4, 4, 2, 'yes', 3, 'SBL-1', 'Lovics 2.4k', '', NULL),
 (21, 'fiona', 121, 'Sample build 21', '2010-02-14', '2011-06-13', NULL, 3, 3, 5, 0, 3, 'no', 4, 'diode ring', '', 'https://example.org/fiona/21', 'Comment on project 21.\rSecond line.'),
 (22, 'gustav', 122, 'Sample build 22', '2011-03-15', '2012-11-16', 'Project 22 by gustav.\r\nBoards from the group buy.\r\nStill tuning the IF.', 4, 4, 6, 1, 4, NULL, 0, '', 'monolithic 15 kHz', 'https://example.org/gustav/22', ''),
 (23, 'hana', 123, 'Sample build 23', '2012-04-16', '2013-04-19', 'Project 23 by hana.\rBoards from the group buy.\r', 0, 0, 7, 2, 5, 'YES', 1, 'ADE-1', '8 kHz crystal', 'https://example.org/hana/23', 'Comment on project 23.\rSecond line.'),
 (24, 'alice', 124, 'Sample build 24', '2013-05-17', '2014-09-22', 'Project 24 by alice.\r\nBoards from the group buy.\r\nStill tuning the IF.', 1, 1, 0, 3, 6, 'yes', 2, 'H-mode', 'XF-9B', 'https://example.org/alice/24', 'Comment on project 24.\r\nSecond line.'),
 (25, 'bogdan', 125, 'Sample build 25', '2014-06-18', NULL, 'Project 25 by bogdan.\rBoards from the group buy.\rStill tuning the IF.', 2, 2, 1, 4, 7, 'no', 3, 'SBL-1', 'Lovics 2.4k', 'https://example.org/bogdan/25', NULL),
 (26, 'chloe', 126, 'Sample build 26', '2015-07-19', '2016-07-01', 'Project 26 by chloe.\r\nBoards from the group buy.\r\n', 3, 3, 2, 0, 8, NULL, 4, 'diode ring', '', '', 'Comment on project 26.\r\nSecond line.'),
 (27, 'dmitri', 127, 'Sample build 27', '2016-08-20', '0000-00-00', 'Project 27 by dmitri.\rBoards from the group buy.\rStill tuning the IF.', 4, 4, 3, 1, 9, 'YES', 0, '', 'monolithic 15 kHz', 'https://example.org/dmitri/27', ''),
 (28, 'emil', 128, 'Sample build 28', '2017-09-21', '2018-05-07', 'Project 28 by emil.\r\nBoards from the group buy.\r\nStill tuning the IF.', 0, 0, 4, 2, 0, 'yes', 1, 'ADE-1', '8 kHz crystal', 'https://example.org/emil/28', 'Comment on project 28.\r\nSecond line.'),
 (29, 'fiona', 129, 'Sample build 29', '2018-10-22', '2019-10-10', 'Project 29 by fiona.\rBoards from the group buy.\r', 1, 1, 5, 3, 1, 'no', 2, 'H-mode', 'XF-9B', 'https://example.org/fiona/29', 'Comment on project 29.\rSecond line.'),
 (30, 'gustav', 130, 'Sample build 30', '2019-11-23', '2020-03-13', NULL, 2, 2, 6, 4, 2, NULL, 3, 'SBL-1', 'Lovics 2.4k', 'https://example.org/gustav/30', NULL),
 (31, 'hana', 131, 'Sample build 31', '2020-12-24', '2021-08-16', 'Project 31 by hana.\rBoards from the group buy.\rStill tuning the IF.', 3, 3, 7, 0, 3, 'YES', 4, 'diode ring', '', 'https://example.org/hana/31', 'Comment on project 31.\rSecond line.'),
 (32, 'alice', 132, 'Sample build 32', '2009-01-25', NULL, 'Project 32 by alice.\r\nBoards from the group buy.\r\n', 4, 4, 0, 1, 4, 'yes', 0, '', 'monolithic 15 kHz', '', ''),
 (33, 'bogdan', 133, 'Sample build 33', '2010-02-26', '2011-06-22', 'Project 33 by bogdan.\rBoards from the group buy.\rStill tuning the IF.', 0, 0, 1, 2, 5, 'no', 1, 'ADE-1', '8 kHz crystal', 'https://example.org/bogdan/33', 'Comment on project 33.\rSecond line.');
