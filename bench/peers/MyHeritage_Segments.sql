-- The columns of MyHeritage_Segments.csv from the same rows: chromosome above 0, the length with
-- one decimal.
SELECT guid1 AS "Relative Key 1", guid2 AS "Relative Key 2", chromosome AS "Chr",
       start AS "Start Point", "end" AS "End Point", printf('%.1f', cm) AS "cMs", snps AS "SNPs"
FROM MH_Chromo
WHERE chromosome > 0;
