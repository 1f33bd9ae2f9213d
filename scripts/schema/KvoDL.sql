-- KvoDL.mdb: the watch lists. The import adds one table per list; the two
-- older tables below hold data of earlier versions and receive no rows.

CREATE TABLE blacklist (
  编号 counter(1,1),
  姓名 text(50),
  公民身份号码 text(18),
  修改日期 datetime
);
CREATE INDEX 修改日期 ON blacklist (修改日期);
CREATE INDEX 公民身份号码 ON blacklist (公民身份号码);

CREATE TABLE blacklistdate (修改日期 datetime);
CREATE INDEX 修改日期 ON blacklistdate (修改日期);
