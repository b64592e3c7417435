-- The command's own query with the columns that fill the eighteen fields of
-- MyHeritage_Relatives.csv, values as stored: kinloom-extract also cleans and title-cases the
-- two names and keeps the gender's initial. Numbers with one decimal; fields no column fills are
-- NULL (written empty).
SELECT testid AS "Profile Key", matchid AS "Relative Key", name AS "Relative Name",
       manager AS "Contact Name", gender AS "Gender", NULL AS "Side", NULL AS "Email",
       NULL AS "Maternal Halogroup", NULL AS "Paternal_Halogroup",
       printf('%.1f', totalCM) AS "Shared cMs", num_segments AS "Segments",
       printf('%.1f', largestCM) AS "Longest Segment", tree_url AS "Family Tree URL",
       NULL AS "Profile URL", NULL AS "Notes", NULL AS "Hertiage", NULL AS "Family Locations",
       NULL AS "Surnames"
FROM (Select * from MH_Match);
