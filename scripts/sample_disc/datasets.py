"""The teaching data sets: generated tables from a fixed generator, two text tables and their
descriptions."""

import math

from .book import BOOK, CRLF
from .documents import Doc


class Lcg:
    """A small fixed generator, so that the data sets never change between runs or Pythons."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) % (1 << 31)
        return self.state / float(1 << 31)


def population_csv():
    rng = Lcg(1950)
    lines = ["Year,Population,Births,Deaths,Net migration"]
    pop = 41200.0
    for year in range(1950, 2021, 5):
        t = (year - 1950) / 70.0
        birth_rate = 0.031 - 0.017 * t + 0.0015 * (rng.next() - 0.5)
        death_rate = 0.016 - 0.008 * min(1.0, 1.6 * t) + 0.001 * (rng.next() - 0.5)
        births = pop * birth_rate * 5
        deaths = pop * death_rate * 5
        migration = 900 * math.sin(year / 9.0) + 1200 * t
        lines.append(f"{year},{round(pop)},{round(births)},{round(deaths)},{round(migration)}")
        pop = pop + births - deaths + migration
    return (CRLF.join(lines) + CRLF).encode("ascii")


def stream_csv():
    rng = Lcg(2019)
    lines = ["Date,Site,Water temperature (C),Dissolved oxygen (mg/L),pH"]
    for month in range(1, 13):
        for site, offset in (("Upstream", 0.0), ("Downstream", 2.1)):
            temp = 11.5 - 7.5 * math.cos((month - 1) / 12.0 * 2 * math.pi) + offset + rng.next() - 0.5
            oxygen = 14.6 - 0.38 * temp - 0.6 * (offset > 0) + 0.3 * (rng.next() - 0.5)
            ph = 7.4 - 0.2 * (offset > 0) + 0.2 * (rng.next() - 0.5)
            lines.append(f"2018-{month:02d}-15,{site},{temp:.1f},{oxygen:.1f},{ph:.2f}")
    return (CRLF.join(lines) + CRLF).encode("ascii")


CAFE_AUDIT = """Campus Café Waste Audit
=======================

One week of waste sorted and weighed at the campus café (teaching data set).
Columns are separated by tabs.

Category\tWeight (kg)\tShare (%)
Food scraps\t118.4\t41.2
Paper cups and sleeves\t46.9\t16.3
Napkins and paper towels\t31.2\t10.9
Plastic lids and straws\t12.7\t4.4
Plastic bottles\t15.3\t5.3
Aluminium cans\t6.1\t2.1
Cardboard\t38.5\t13.4
Other\t18.2\t6.3
Total\t287.3\t100.0

Questions for students: which categories could be composted, which recycled,
and how much would the café save in landfill fees if half the cups were reusable?
"""


ENERGY_USE = """Household Energy Use - Survey of 12 Households
==============================================

Annual use in kilowatt-hours (electricity) and cubic metres (natural gas).
Teaching data set; households are anonymous.

Household  Persons  Floor area (m2)  Electricity (kWh)  Gas (m3)
H01        1         52               2140               410
H02        2         75               3380               720
H03        2         98               4120               950
H04        3         110              4870               1180
H05        3         86               3990               860
H06        4         140              6210               1430
H07        4         125              5480               1270
H08        5         160              7040               1610
H09        1         45               1780               0
H10        2         68               2960               640
H11        3         102              4410               1020
H12        6         185              8120               1890
"""


def data_descriptions_doc():
    blocks = [
        ("p", "The data sets in this section are teaching data: realistic values for classroom "
              "exercises, not measurements of real places."),
        ("h", "Alder Valley Population 1950-2020.csv"),
        ("p", "Population, births, deaths and net migration of a fictional valley in five-year steps. "
              "Use it with Chapter 4 to compute growth rates and doubling times."),
        ("h", "Stream Temperature Readings.csv"),
        ("p", "Monthly temperature, dissolved oxygen and pH above and below a small town. "
              "Use it with Chapter 2 and Lab 01."),
        ("h", "Campus Caf\u00e9 Waste Audit.txt"),
        ("p", "One week of waste sorted by category. Use it with the waste chapter and the footprint lab."),
        ("h", "Household Energy Use.txt"),
        ("p", "Annual electricity and gas use of twelve households. Plot use against floor area."),
    ]
    return Doc("Data Set Descriptions", BOOK, blocks)
