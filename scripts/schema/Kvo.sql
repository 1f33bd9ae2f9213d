-- Kvo.mdb: the records, the settings row, the users and the directory of
-- the imported watch lists. Jet DDL, run through the database layer, which
-- makes every text column compare without regard to case and qualifies the
-- index names by table. The column order of the record tables is part of
-- the file format: the history list reads their first eleven by position.

CREATE TABLE Config (
  DefPort long,
  Clear long,
  Auto bit,
  SInterval long,
  Cols text(20),
  ShowLogin bit
);
INSERT INTO Config (DefPort, Clear, Auto, SInterval, Cols, ShowLogin) VALUES (0, 0, True, 5, '01234', False);

CREATE TABLE KvoTable (
  编号 counter(1,1),
  读证时间 datetime,
  姓名 text(50),
  性别 byte,
  民族 byte,
  出生日期 datetime,
  住址 text(100),
  公民身份号码 text(30),
  签发机关 text(50),
  有效开始日期 datetime,
  有效结束日期 datetime,
  Photo image,
  追加地址1 text(100),
  追加地址2 text(100),
  追加地址3 text(100),
  追加地址4 text(100),
  是否黑名单 long
);
CREATE INDEX 读证时间 ON KvoTable (读证时间);

CREATE TABLE KvoOTable (
  编号 counter(1,1),
  读证时间 datetime,
  姓名 text(50),
  性别 byte,
  民族 byte,
  出生日期 datetime,
  住址 text(100),
  公民身份号码 text(30),
  签发机关 text(50),
  有效开始日期 datetime,
  有效结束日期 datetime,
  Photo image,
  追加地址1 text(100),
  追加地址2 text(100),
  追加地址3 text(100),
  追加地址4 text(100),
  是否黑名单 long,
  证件类型 long
);
CREATE INDEX 读证时间 ON KvoOTable (读证时间);

-- One row per day that has records; the unique index keeps it one.
CREATE TABLE ReadingDate (RDate datetime);
CREATE UNIQUE INDEX RDate ON ReadingDate (RDate);
CREATE TABLE ReadingODate (RDate datetime);
CREATE UNIQUE INDEX RDate ON ReadingODate (RDate);

CREATE TABLE BLKTable (
  BLKTableName text(196),
  bid text(32),
  bid_pri long,
  bname text(32),
  bname_pri long
);
CREATE INDEX BLKTableName ON BLKTable (BLKTableName);

CREATE TABLE UserTable (
  UName text(8),
  UPW text(32)
);
CREATE INDEX UName ON UserTable (UName);
