-- The columns of FTDNA_Segments.csv from the same rows: chromosome above 0, the length with one
-- decimal.
SELECT eKit1 AS "Relative Key 1", eKit2 AS "Relative Key 2", chromosome AS "Chr",
       p1 AS "Start Point", p2 AS "End Point", printf('%.1f', cmfloat) AS "cMs", snpsI AS "SNPs"
FROM FTDNA_Chromo2
WHERE chromosome > 0;
