-- The columns of MyHeritage_ICWs.csv: both keys as stored (kinloom-extract also removes quotes
-- and apostrophes from the second), the shared length with one decimal, the triangulated
-- segments, and the largest segment that no ICW command sets.
SELECT id1 AS "Relative Key 1", id2 AS "Relative Key 2", printf('%.1f', totalCM) AS "Total cMs",
       triSegments AS "Segments", '0.0' AS "Largest Segment"
FROM MH_ICW;
