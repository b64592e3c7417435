-- The command's own query with the columns that fill the eighteen fields of FTDNA_Relatives.csv,
-- values as stored: kinloom-extract also turns Female into "F" or "M" and removes quotes from
-- the haplogroups. Numbers with one decimal; fields no column fills are NULL (written empty),
-- the segment count 0.
SELECT ekit1 AS "Profile Key", ekit2 AS "Relative Key", Name AS "Relative Name",
       NULL AS "Contact Name", Female AS "Gender", NULL AS "Side", Email AS "Email",
       mtHaplo AS "Maternal Halogroup", yHaplo AS "Paternal_Halogroup",
       printf('%.1f', totalCM) AS "Shared cMs", 0 AS "Segments",
       printf('%.1f', longestCentimorgans) AS "Longest Segment",
       familyTreeUrl AS "Family Tree URL", NULL AS "Profile URL", NULL AS "Notes",
       NULL AS "Hertiage", NULL AS "Family Locations", NULL AS "Surnames"
FROM (Select * from FTDNA_Matches2);
