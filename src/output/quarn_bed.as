table quarnBed
"Tandem repeats found by quarn: BED6+4, 0-based half-open"
    (
    string chrom;      "Sequence: first word of the FASTA name line"
    uint   chromStart; "First letter of the repetition, 0-based"
    uint   chromEnd;   "One past the last letter"
    string name;       "Unit: consensus of the copies, upper case; over 255 characters, its start and _len<period>"
    uint   score;      "round(1000 * (1 - error rate)), 0 to 1000"
    char[1] strand;    "Always ."
    uint   period;     "Period"
    float  copies;     "Exponent: length / period (with -indels the number of copies), two decimals"
    float  errorRate;  "Error rate: mismatches / (length - period) (with -indels 1 - matches / alignment columns), three decimals"
    uint   length;     "Length in letters"
    )
