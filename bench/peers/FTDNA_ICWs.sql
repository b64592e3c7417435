-- The command's own query and the columns of FTDNA_ICWs.csv. The shell writes every row:
-- kinloom-extract also drops a pair that repeats the pair written before it, ignoring letter
-- case, which the shell cannot do while writing.
SELECT eKitMatch1 AS "Relative Key 1", eKitMatch2 AS "Relative Key 2", '0.0' AS "Total cMs",
       0 AS "Segments", '0.0' AS "Largest Segment"
FROM (Select eKitMatch1,eKitMatch2 from FTDNA_ICW2 Order By eKitMatch1,eKitMatch2);
