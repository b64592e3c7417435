-- The columns of Other_ICWs.csv: both keys as stored (kinloom-extract also removes quotes and
-- apostrophes from the second), the shared length with one decimal, the segments, and the
-- largest segment that no ICW command sets.
SELECT matchid AS "Relative Key 1", icwid AS "Relative Key 2",
       printf('%.1f', sharedCentimorgans) AS "Total cMs", numSharedSegments AS "Segments",
       '0.0' AS "Largest Segment"
FROM Ancestry_ICW;
